#pragma once

#include "ControlError.h"

#include <QDebug>

#include <exception>
#include <utility>

// Resume-next mode: each step runs on its own; a failing step is skipped, its number kept.
// A test whose evaluation fails counts as met.
class ResumeNext
{
public:
    template <typename F> void step(F&& f)
    {
        try {
            std::forward<F>(f)();
        } catch (const ControlError& e) {
            latest = e.number();
        } catch (const std::exception&) {
            latest = ControlError::InvalidValue;
        }
    }

    template <typename F> bool test(F&& f)
    {
        bool result = true;
        step([&] { result = std::forward<F>(f)(); });
        return result;
    }

    int lastError() const noexcept { return latest; }

private:
    int latest = 0;
};

// The outermost boundary of an event handler run without error handling: the failure ends the
// command there, and never crosses the event loop.
template <typename F> void runHandler(F&& f)
{
    try {
        std::forward<F>(f)();
    } catch (const ControlError& e) {
        qWarning().noquote() << "command ended:" << e.number() << e.text();
    } catch (const std::exception& e) {
        qWarning().noquote() << "command ended:" << e.what();
    }
}
