#pragma once
// A small tmpfs mounted by a test over one of its folders: a real file system
// that fills up or turns read-only. Needs root; a test skips without it.

#include <QString>

namespace zpb::test {

class Tmpfs {
public:
    Tmpfs() = default;
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    // Mounts `bytes` of tmpfs at `folder` (made when missing; what it held is
    // hidden until the end). False with a reason when that is not possible.
    bool mount(const QString& folder, qint64 bytes, QString* why);
    // Writes a filler file until the file system refuses more data.
    void fill();
    // Frees the filler again.
    void unfill();
    bool remountReadOnly();
    bool remountWritable();
    void unmount();
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
    qint64 m_bytes = 0;
};

} // namespace zpb::test

// Mounts or skips the test with the reason.
#define ZPB_MOUNT_TMPFS(tmpfs, folder, bytes)                                               \
    do {                                                                                    \
        QString zpbWhy_;                                                                    \
        if (!(tmpfs).mount((folder), (bytes), &zpbWhy_))                                    \
            QSKIP(qPrintable(QStringLiteral("needs a tmpfs of its own: ") + zpbWhy_));      \
    } while (false)
