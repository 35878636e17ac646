// Runs one step of a procedure with its own error handling: any failure is handed to the
// report as a numbered error, and the caller goes on with its next step.
#pragma once

#include "Translation.h"

#include <exception>
#include <new>

namespace translation {

template <typename Body> void runStep(const FailureReport& report, Body&& body) {
    try {
        body();
    } catch (const platform::RuntimeError& e) {
        if (report)
            report(e);
    } catch (const std::bad_alloc&) {
        if (report)
            report(platform::makeError(platform::err::OutOfMemory));
    } catch (const std::exception&) {
        if (report)
            report(platform::makeError(platform::err::InvalidProcedureCall));
    }
}

} // namespace translation
