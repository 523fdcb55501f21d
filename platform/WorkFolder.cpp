/*
 * Creates the private per-user work folder under the cache home, the per-process folder inside it
 * and the data folder under the data home. `ProcessFolder` builds on `UserFolder`: it removes
 * folders whose processes have ended, then makes its own folder under a random name and registers
 * its removal at exit. The cached path `Process` is shared with `RemoveProcessFolder` under the
 * mutex `Guard`.
 */
#include "platform/WorkFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "platform/Errors.h"

namespace WorkFolder {

namespace {

// Serialises `ProcessFolder` and `RemoveProcessFolder`, which both read and change `Process`; the
// latter also runs from atexit.
std::mutex Guard;
// This process's folder with a trailing '/'; empty before creation and after removal.
QString Process;

QString CacheBase() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return base;
}

bool MakePrivateDir(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) == 0) return true;
    if (errno != EEXIST) return false;
    struct stat st {};
    // An existing user folder must be a real folder of ours that no one else can enter.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // An existing folder may have wider rights; they are narrowed to 0700 again.
    return ::chmod(p.constData(), 0700) == 0;
}

void RemoveStale(const QString& user) {
    const QDir dir(user);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // From "1234-00ab12cd" the part before the dash, "1234", is the process id. A name without
        // a dash makes left(-1) take the whole name.
        const int dash = name.indexOf(QLatin1Char('-'));
        bool ok = false;
        const qint64 pid = name.left(dash).toLongLong(&ok);
        // Ids of 0 or below are skipped, since kill gives those a meaning beyond a single process.
        if (!ok || pid <= 0) continue;
        // Signal 0 only checks that the process exists. EPERM means it exists but belongs to
        // someone else, so its folder is kept.
        if (::kill(pid_t(pid), 0) == 0 || errno == EPERM) continue;
        QDir(dir.filePath(name)).removeRecursively();
    }
}

void RemoveAtExit() { RemoveProcessFolder(); }

} // namespace

QString UserFolder() {
    QDir().mkpath(CacheBase());
    const QString user = CacheBase() + QStringLiteral("/VexoShow");
    if (!MakePrivateDir(user)) throw EIOError(QStringLiteral("无法创建工作文件夹“%1”").arg(user));
    return user + QLatin1Char('/');
}

QString ProcessFolder() {
    std::lock_guard lock(Guard);
    if (!Process.isEmpty()) return Process;
    const QString user = UserFolder();
    RemoveStale(user);
    // EEXIST means the name clashed, so another random part is tried, up to 16 times; any other
    // error ends the attempts and raises.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("%1-%2")
                                 .arg(qint64(::getpid()))
                                 .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        const QByteArray p = QFile::encodeName(user + name);
        if (::mkdir(p.constData(), 0700) == 0) {
            Process = user + name + QLatin1Char('/');
            // Registered after `Process` is set. If a later `RemoveProcessFolder` has already
            // cleared the folder, the exit call finds `Process` empty and does nothing.
            std::atexit(RemoveAtExit);
            return Process;
        }
        if (errno != EEXIST) break;
    }
    throw EIOError(QStringLiteral("无法在“%1”中创建工作文件夹").arg(user));
}

void RemoveProcessFolder() {
    std::lock_guard lock(Guard);
    if (Process.isEmpty()) return;
    QDir(Process).removeRecursively();
    Process.clear();
}

QString DataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = base + QStringLiteral("/VexoShow");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/');
}

} // namespace WorkFolder
