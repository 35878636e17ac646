// One step of a procedure with its own error handling: a failure is handed to the report as
// a numbered error, and the caller goes on with its next step.
#pragma once

#include "Errors.h"

#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

namespace platform {

template <typename Report, typename Body> void runStep(Report&& report, Body&& body) {
    try {
        body();
    } catch (const RuntimeError& e) {
        report(e);
    } catch (const std::bad_alloc&) {
        report(makeError(err::OutOfMemory));
    } catch (const std::filesystem::filesystem_error& e) {
        report(errorFromErrno(e.code().value(), e.path1().string()));
    } catch (const std::system_error& e) {
        report(errorFromErrno(e.code().value()));
    } catch (const std::exception&) {
        report(makeError(err::InvalidProcedureCall));
    }
}

} // namespace platform
