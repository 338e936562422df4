#pragma once
// The general exception class: every failure of the system is raised as an
// Exception carrying the message text that the user will see.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};
