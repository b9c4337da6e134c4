// An object tools/check-isa-objects.sh must refuse: beside its slot it
// defines code of external linkage and the weak copy of an inline function,
// either of which the linker could hand to a file built for a narrower
// instruction set.
__attribute__((noinline)) inline int leaky_inline(int v) { return v * 3; }

int leaky_call(int v) { return leaky_inline(v) + 1; }

extern const int leaky_slot;
const int leaky_slot = 1;
