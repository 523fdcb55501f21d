/*
 * Turns failures into Chinese texts for the user. errno values and file modes get fixed sentences,
 * and an exception caught at a command's boundary becomes either an engine error's own message or
 * a general sentence. A file named on the command line is checked before it is opened.
 */
#include "platform/Errors.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <sys/stat.h>

#include <QFileInfo>

QString ReadErrorText() {
    return QStringLiteral("文件已损坏或被截断");
}

QString SystemErrorText(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case ENOTDIR: return QStringLiteral("路径中的文件夹不存在");
    case EISDIR: return QStringLiteral("这是一个文件夹，不是文件");
    case EEXIST: return QStringLiteral("文件已存在");
    case EROFS: return QStringLiteral("磁盘是只读的");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("磁盘已满");
    case EFBIG: return QStringLiteral("文件太大");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件太多");
    case EWOULDBLOCK: return QStringLiteral("文件正被其他程序使用");
    case ENOMEM: return QStringLiteral("内存不足");
    case ELOOP: return QStringLiteral("路径中的链接太多");
    case EIO: return QStringLiteral("磁盘读写出错");
    // A value not listed is shown by number: 99 gives "系统错误 99".
    default: return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString NotOrdinaryFileText(unsigned mode) {
    // The tests run in order; a mode matching none of them, such as a directory's, gets the
    // general sentence.
    if (S_ISFIFO(mode)) return QStringLiteral("这是一个管道，不是普通文件");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("这是一个设备，不是普通文件");
    if (S_ISSOCK(mode)) return QStringLiteral("这是一个套接字，不是普通文件");
    return QStringLiteral("这不是普通文件");
}

QString UserMessage(const std::exception& e) {
    // An engine error returns its own message and is not logged; only other exceptions reach
    // stderr.
    if (const auto* own = dynamic_cast<const EVexoError*>(&e)) return own->Message();
    std::fprintf(stderr, "unexpected exception: %s\n", e.what());
    if (dynamic_cast<const std::bad_alloc*>(&e)) return QStringLiteral("内存不足，操作未能完成");
    return QStringLiteral("程序内部出错，操作未能完成");
}

QString CaughtErrorMessage() {
    try {
        // Rethrowing the exception being handled lets the typed catches sort it; outside a
        // handler, throw; calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return UserMessage(e);
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString CommandLineFileProblem(const QString& name) {
    const QFileInfo info(name);
    // The checks run in order (missing, folder, not an ordinary file or unreadable), and an empty
    // text means none of them applied.
    if (!info.exists()) return QStringLiteral("文件%1不存在").arg(name);
    if (info.isDir()) return QStringLiteral("无法打开文件“%1”：%2").arg(name, SystemErrorText(EISDIR));
    if (!info.isFile() || !info.isReadable()) return QStringLiteral("文件%1无法读取").arg(name);
    return {};
}
