// Words for the fatal signals a report names; plain tables, safe in a handler.
#pragma once

#include <csignal>

namespace crashreporter {

// The signals the reporter handles, in the order they are installed.
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// "SIGSEGV" etc.; "unknown signal" for others.
const char* SignalName(int nSignal);
// "segmentation fault" etc.; "" for others.
const char* SignalDescription(int nSignal);
// What the kernel's si_code says about the fault, or nullptr when the code
// has no words here (sent by a process, or a code this table lacks).
const char* FaultCauseText(int nSignal, int nCode);

}  // namespace crashreporter
