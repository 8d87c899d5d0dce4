#pragma once
// Handbuch.pdf: the teachers' manual, from a small text with "#" headings,
// paragraphs and "- " lists.

#include <QImage>
#include <QString>
#include <QStringList>

namespace cg {

bool writeManual(const QString& path, const QStringList& source, const QImage& cover, QString* error);

} // namespace cg
