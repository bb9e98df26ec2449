#pragma once

#include <QString>

#include <exception>
#include <string>

// The failure of a control operation: a number and a text, as the platform's controls report them.
class ControlError : public std::exception
{
public:
    // The number a dialog reports when the user cancels it with CancelError set.
    static constexpr int CancelNumber = 32755;
    // Generic numbers for failures we raise ourselves.
    static constexpr int InvalidProcedureCall = 5; // an argument the routine cannot take
    static constexpr int Overflow = 6;             // a count beyond what its type holds
    static constexpr int FileNotFound = 53;        // no program or file at the path
    static constexpr int InvalidArrayIndex = 381;  // a list position outside the list
    static constexpr int CantOpenClipboard = 521;  // the clipboard did not take the content
    static constexpr int InvalidValue = 380;       // a property refused the value written
    static constexpr int ObjectMissing = 438;      // the object has no such member (no rtfText)
    static constexpr int NoObject = 91;            // nothing to act on (no active child)
    static constexpr int FileError = 75;           // a file could not be read or written
    static constexpr int KeyNotFound = 35601;      // a collection has no element with that key

    ControlError(int number, QString text)
        : errNumber(number), errText(std::move(text)), utf8(errText.toStdString())
    {
    }

    int number() const noexcept { return errNumber; }
    const QString& text() const noexcept { return errText; }
    const char* what() const noexcept override { return utf8.c_str(); }

private:
    int errNumber;
    QString errText;
    std::string utf8;
};
