/*
 * Mounts a tmpfs of fixed size over a folder with mount(2), so a test meets a real full or
 * read-only file system. mount stores the folder and size, and every later call uses them. fill
 * writes a filler file at the mount's root until writes fail, and unfill deletes it. The remount
 * calls switch read-only on and off. unmount detaches the mount, and the destructor calls it.
 */
#include "support/tmpfs.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace zpb::test {

namespace {
QByteArray native(const QString& path) { return QFile::encodeName(path); }
const char* kFiller = "/.fueller";
} // namespace

Tmpfs::~Tmpfs() { unmount(); }

bool Tmpfs::mount(const QString& folder, qint64 bytes, QString* why)
{
    // Mounting a file system needs an effective user id of 0.
    if (::geteuid() != 0) {
        *why = QStringLiteral("not running as root");
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make ") + folder;
        return false;
    }
    // For 65536 bytes the options are "size=65536,mode=0777", so the mount's root is writable by
    // any user.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", native(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        *why = QStringLiteral("mount failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_folder = folder;
    m_bytes = bytes;
    return true;
}

void Tmpfs::fill()
{
    // With O_APPEND a second fill goes on from the end of the same filler file.
    const int fd = ::open(native(m_folder + kFiller).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Writes whole 4096-byte blocks until write returns 0 or -1, then single bytes until not even
    // one more fits.
    while (::write(fd, block.constData(), block.size()) > 0) {
    }
    // The last partial block.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

void Tmpfs::unfill() { QFile::remove(m_folder + kFiller); }

bool Tmpfs::remountReadOnly()
{
    const QByteArray options = "size=" + QByteArray::number(m_bytes);
    return ::mount("tmpfs", native(m_folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.constData()) == 0;
}

bool Tmpfs::remountWritable()
{
    const QByteArray options = "size=" + QByteArray::number(m_bytes);
    return ::mount("tmpfs", native(m_folder).constData(), "tmpfs", MS_REMOUNT, options.constData()) == 0;
}

void Tmpfs::unmount()
{
    // With nothing mounted there is nothing to do, so the destructor is harmless after an explicit
    // unmount.
    if (m_folder.isEmpty())
        return;
    ::umount2(native(m_folder).constData(), MNT_DETACH);
    m_folder.clear();
}

} // namespace zpb::test
