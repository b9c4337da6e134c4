// Peer libraries run side by side with pixops in one benchmark binary.
//
// PythonPeer embeds the Python interpreter so that Pillow (or any Python
// library) is timed in the same process and run as the C++ peers: a benchmark
// hands it the frame's bytes, defines a function in Python once, and calls
// that function in its timing loop (time_python_run does both). OpenCV peers
// are called directly; call cv::setNumThreads(0) first so they run on one
// thread like pixops.
#ifndef BENCH_PEERS_H
#define BENCH_PEERS_H

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace peers {

class PythonPeer {
 public:
  // Starts the interpreter on first use; each peer has its own namespace.
  PythonPeer() {
    if (!Py_IsInitialized()) Py_InitializeEx(0);
    globals_ = PyDict_New();
    PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
  }
  ~PythonPeer() { Py_XDECREF(globals_); }
  PythonPeer(const PythonPeer&) = delete;
  PythonPeer& operator=(const PythonPeer&) = delete;

  // Binds `name` to a bytes object holding a copy of the data.
  void set_bytes(const char* name, const void* data, size_t size) {
    PyObject* bytes = PyBytes_FromStringAndSize(static_cast<const char*>(data),
                                                static_cast<Py_ssize_t>(size));
    PyDict_SetItemString(globals_, name, bytes);
    Py_DECREF(bytes);
  }
  void set_int(const char* name, long value) {
    PyObject* number = PyLong_FromLong(value);
    PyDict_SetItemString(globals_, name, number);
    Py_DECREF(number);
  }

  // Runs statements in the peer's namespace; false (see error()) on an exception.
  bool exec(const char* code) {
    PyObject* result = PyRun_String(code, Py_file_input, globals_, globals_);
    if (result == nullptr) return fail();
    Py_DECREF(result);
    return true;
  }

  // Calls the namespace's zero-argument function `name` and drops its result.
  bool call(const char* name) {
    PyObject* function = PyDict_GetItemString(globals_, name);
    if (function == nullptr) {
      error_ = std::string("no function ") + name;
      return false;
    }
    PyObject* result = PyObject_CallNoArgs(function);
    if (result == nullptr) return fail();
    Py_DECREF(result);
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail() {
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    PyErr_Fetch(&type, &value, &trace);
    PyObject* text = value != nullptr ? PyObject_Str(value) : nullptr;
    const char* utf8 = text != nullptr ? PyUnicode_AsUTF8(text) : nullptr;
    error_ = utf8 != nullptr ? utf8 : "python error";
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(trace);
    return false;
  }

  PyObject* globals_ = nullptr;
  std::string error_;
};

// Runs `setup`, which defines the zero-argument function run(), then times
// run(); a Python error ends the benchmark with that error.
inline void time_python_run(benchmark::State& state, PythonPeer& peer, const char* setup) {
  if (!peer.exec(setup)) {
    state.SkipWithError(peer.error().c_str());
    return;
  }
  for (auto _ : state) {
    if (!peer.call("run")) {
      state.SkipWithError(peer.error().c_str());
      break;
    }
  }
}

}  // namespace peers

#endif
