#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

/// What the system can give a program that is about to hold a large piece of work in memory
/// (a recording, an imported program), checked before it is allocated.
namespace SystemMemory {

/// The whole content of a file read until its end: files under /proc report a size of 0, so
/// their length is never taken from the size. Empty when the file cannot be opened.
QByteArray ReadWholeFile(const QString& path);
/// The value of the line "key: N kB" of /proc/meminfo text, in bytes; 0 when there is none.
uint64_t MemInfoBytes(const QByteArray& text, const QByteArray& key);
/// Memory the system can give without swapping (MemAvailable), else the free physical memory;
/// 0 when unknown.
uint64_t AvailableMemory();
/// Whole megabytes of a byte count, rounded up (for messages).
QString Megabytes(uint64_t bytes);

} // namespace SystemMemory
