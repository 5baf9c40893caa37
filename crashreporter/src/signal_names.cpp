/*
 * Maps signal numbers and the kernel's si_code values to fixed string literals, so a handler can
 * name a fault without formatting or allocation. SignalName and SignalDescription know the five
 * handled signals; FaultCauseText gives a cause only for SIGSEGV, SIGBUS, SIGILL and SIGFPE and
 * returns nullptr for SIGABRT, for other signals and for codes not listed.
 */
#include "signal_names.h"

namespace crashreporter {

const char* SignalName(int nSignal) {
    switch (nSignal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "unknown signal";
    }
}

const char* SignalDescription(int nSignal) {
    switch (nSignal) {
        case SIGSEGV:
            return "segmentation fault";
        case SIGBUS:
            return "bus error";
        case SIGILL:
            return "illegal instruction";
        case SIGFPE:
            return "arithmetic exception";
        case SIGABRT:
            return "aborted";
        default:
            // Returns an empty literal rather than nullptr, so callers can print the result
            // without a check.
            return "";
    }
}

// si_code values are defined per signal and may share numbers across signals, so the signal is
// matched before the code.
const char* FaultCauseText(int nSignal, int nCode) {
    switch (nSignal) {
        case SIGSEGV:
            switch (nCode) {
                case SEGV_MAPERR:
                    return "address not mapped";
                case SEGV_ACCERR:
                    return "access not permitted";
            }
            // An unlisted code leaves the inner switch and reaches the nullptr return instead of
            // falling into the next signal's case.
            break;
        case SIGBUS:
            switch (nCode) {
                case BUS_ADRALN:
                    return "misaligned address";
                case BUS_ADRERR:
                    // The tests match only the words before the parenthesis in the report's Cause
                    // line.
                    return "no such physical address (past the end of a mapped file?)";
                case BUS_OBJERR:
                    return "hardware error";
            }
            break;
        case SIGILL:
            switch (nCode) {
                case ILL_ILLOPC:
                    return "illegal opcode";
                case ILL_ILLOPN:
                    return "illegal operand";
                case ILL_ILLADR:
                    return "illegal addressing mode";
                case ILL_ILLTRP:
                    return "illegal trap";
                case ILL_PRVOPC:
                    return "privileged opcode";
                case ILL_PRVREG:
                    return "privileged register";
                case ILL_COPROC:
                    return "coprocessor error";
                case ILL_BADSTK:
                    return "internal stack error";
            }
            break;
        case SIGFPE:
            switch (nCode) {
                case FPE_INTDIV:
                    return "integer divide by zero";
                case FPE_INTOVF:
                    return "integer overflow";
                case FPE_FLTDIV:
                    return "floating-point divide by zero";
                case FPE_FLTOVF:
                    return "floating-point overflow";
                case FPE_FLTUND:
                    return "floating-point underflow";
                case FPE_FLTRES:
                    return "floating-point inexact result";
                case FPE_FLTINV:
                    return "invalid floating-point operation";
                case FPE_FLTSUB:
                    return "subscript out of range";
            }
            break;
    }
    // Also reached for codes a process sets through kill or raise, which match none of the listed
    // values.
    return nullptr;
}

}  // namespace crashreporter
