#pragma once
#include <stdexcept>
#include <string>

namespace Dodgeball {

// Argument errors carry the exact message and the name of the offending parameter, like the
// argument exceptions of managed runtimes; what() is the message alone.
constexpr const char* DefaultOutOfRangeMessage = "Specified argument was out of the range of valid values.";

class ArgumentOutOfRange : public std::out_of_range {
public:
    explicit ArgumentOutOfRange(std::string paramName, const std::string& message = DefaultOutOfRangeMessage)
        : std::out_of_range(message), param(std::move(paramName)) {}
    const std::string& ParamName() const { return param; }

private:
    std::string param;
};

class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), param(std::move(paramName)) {}
    const std::string& ParamName() const { return param; }

private:
    std::string param;
};

// An operation that is not valid in the object's current state.
class InvalidOperation : public std::logic_error {
public:
    explicit InvalidOperation(const std::string& message) : std::logic_error(message) {}
};

} // namespace Dodgeball
