#pragma once

#include <stdexcept>
#include <string>

#include <QString>

/// Base of every error the engines raise. The text is the system's own message where it has
/// one (UTF-8), so a window can show it unchanged.
class EVexoError : public std::runtime_error {
public:
    explicit EVexoError(const std::string& text) : std::runtime_error(text) {}
    explicit EVexoError(const QString& text) : std::runtime_error(text.toStdString()) {}
    explicit EVexoError(const char* text) : std::runtime_error(text) {}
    QString Message() const { return QString::fromUtf8(what()); }
};

/// A file or stream whose content does not follow its format (short, corrupt, absurd sizes).
class EFormatError : public EVexoError {
    using EVexoError::EVexoError;
};

/// Reading or writing a file or stream failed.
class EIOError : public EVexoError {
    using EVexoError::EVexoError;
};

/// A stream returned fewer bytes than asked for.
class EReadError : public EIOError {
    using EIOError::EIOError;
};

/// A stream took fewer bytes than it was given.
class EWriteError : public EIOError {
    using EIOError::EIOError;
};

/// A file could not be opened or created.
class EFOpenError : public EIOError {
    using EIOError::EIOError;
};

/// An operation that is not allowed in the current state (busy, out of range).
class ERefused : public EVexoError {
    using EVexoError::EVexoError;
};

/// The text of `EReadError` for a stream that ends before the bytes its format promises: to the
/// user, a damaged or cut-short file. Every reader raises it for a short read.
QString ReadErrorText();

/// The reason of a failed system call (an `errno` value) in the user's words, in Chinese:
/// "没有权限", "文件或文件夹不存在", "磁盘已满" and so on.
QString SystemErrorText(int error);

/// Why a file that is not an ordinary file cannot be opened, by what it is (`st_mode` of its
/// status): "这是一个管道，不是普通文件" for a named pipe, a device's or a socket's likewise.
QString NotOrdinaryFileText(unsigned mode);

/// The text a window shows for an exception caught at a command's boundary: an engine error's
/// own message; for anything else (out of memory, a fault of the program) a Chinese sentence,
/// and the exception's own text goes to stderr for whoever reads the log.
QString UserMessage(const std::exception& e);

/// `UserMessage` of the exception being handled, whatever was thrown ("未知错误" for anything
/// that is no `std::exception`). Only inside a `catch` block.
QString CaughtErrorMessage();

/// Why a file named on a program's command line cannot be opened, in the user's words: it does
/// not exist ("文件%1不存在"), it is a folder ("无法打开文件“%1”：这是一个文件夹，不是文件") or it
/// cannot be read ("文件%1无法读取"); an empty text when it can be tried.
QString CommandLineFileProblem(const QString& name);
