#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QTemporaryDir>

/// Helpers for tests that read and write real files.
namespace TestFiles {

/// The path of a checked-in fixture under tests/fixtures.
QString Fixture(const QString& name);
std::vector<uint8_t> ReadAll(const QString& path);
void WriteAll(const QString& path, const std::vector<uint8_t>& bytes);

} // namespace TestFiles
