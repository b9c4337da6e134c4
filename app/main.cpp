// Start-up of the keyboard tester (being built).
int main() { return 0; }
