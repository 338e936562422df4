#pragma once
// What the program does with an exception that no handler expects: it shows
// the exception's text in a message box and carries on. Window handlers run
// their bodies through Guarded so that no exception unwinds into the toolkit.
#include <exception>
#include <utility>

void ShowExceptionBox(const std::exception& e);

template <typename Body>
void Guarded(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const std::exception& e) {
        ShowExceptionBox(e);
    }
}
