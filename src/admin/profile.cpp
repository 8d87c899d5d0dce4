/*
 * Finds, reads, checks and writes the profile numbers. Reading prefers the file at
 * profileWritePath once one exists and otherwise falls back to the shipped profile; writing always
 * goes to profileWritePath. readProfile and writeProfile both accept only values that pass
 * isProfileValue, so anything written can be read back. runtimeVal parses a number leniently from
 * typed text, and profileText prints one.
 */
#include "admin/profile.h"

#include "shared/platform/system.h"
#include "shared/textfile.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace zpb {

QString shippedProfilePath() { return joinPath(G().Programmordner, QStringLiteral("Listen"), QStringLiteral("Profil.dat")); }

QString profileWritePath()
{
    // Without the machine-folder setting, reads and writes share the shipped file.
    if (!G().ProfilImMaschinenordner)
        return shippedProfilePath();
    const QString machine = folders().machineDataFolder();
    // Without a machine folder the shipped file is the only one; writing it
    // fails and the teacher is told so.
    return machine.isEmpty() ? shippedProfilePath() : joinPath(machine, QStringLiteral("Profil.dat"));
}

QString profileFilePath()
{
    // Until a teacher saves one, a workstation follows the shipped profile,
    // also the one an upgrade brings.
    const QString edited = profileWritePath();
    return QFileInfo::exists(edited) ? edited : shippedProfilePath();
}

// Finite and within float range, so the float conversion cannot overflow; for example 1e39 is
// refused.
bool isProfileValue(double value) { return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max()); }

// Returns nothing when the file is missing or too short, or when an item is bad; only a bad item
// sets badLine and badItem. Items after the first kProfileNumbers are ignored.
std::optional<ProfilArray> readProfile(const QString& path, int* badLine, QString* badItem)
{
    if (badLine)
        *badLine = 0;
    const auto bytes = readFile(path, kContentFileLimit);
    if (!bytes)
        return std::nullopt;
    ProfilArray profile{};
    // Values are stored in order through one pointer to the first element, the same e, k, t order
    // writeProfile writes.
    float* next = &profile[0][0][0];
    int n = 0;
    int line = 0;
    // Items separated by commas and line ends, as every list of numbers.
    for (const QString& text : splitLines(decode1252(*bytes))) {
        // Blank lines are counted too, so badLine is the file's own line number.
        ++line;
        if (text.trimmed().isEmpty())
            continue;
        for (const QString& raw : text.split(QLatin1Char(','))) {
            // Checked before parsing, so items after the last needed one are never parsed and
            // cannot fail.
            if (n == kProfileNumbers)
                return profile;
            const QString item = raw.trimmed();
            const auto v = parseNumber(item);
            if (!v || !isProfileValue(*v)) {
                if (badLine)
                    *badLine = line;
                if (badItem)
                    *badItem = item;
                return std::nullopt;
            }
            next[n++] = float(*v);
        }
    }
    // Too few numbers: no profile, and badLine stays 0.
    if (n < kProfileNumbers)
        return std::nullopt;
    return profile;
}

bool writeProfile(const ProfilArray& profile, QString* error)
{
    QList<double> numbers;
    numbers.reserve(kProfileNumbers);
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            for (int t = 0; t < kKinds; ++t)
                numbers << double(profile[e][k][t]);
    // What the start-up would refuse never reaches the file.
    for (double v : numbers)
        if (!isProfileValue(v)) {
            if (error)
                *error = QStringLiteral("Ein Wert ist zu groß.");
            return false;
        }
    return writeNumbers(profileWritePath(), numbers, error);
}

// Lenient parsing: blanks are removed everywhere ("1 2.5" reads as 12.5). An optional sign,
// digits, a point and digits are taken, and the rest is ignored ("12abc" gives 12). No mantissa
// digit gives 0 ("+." gives 0, ".5" gives 0.5).
double runtimeVal(const QString& text)
{
    QString s;
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    int i = 0;
    const int n = int(s.size());
    auto digitAt = [&](int p) { return p < n && s[p] >= QLatin1Char('0') && s[p] <= QLatin1Char('9'); };
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    const int mantissaFrom = i;
    while (digitAt(i))
        ++i;
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        while (digitAt(i))
            ++i;
    }
    // At least one digit before the exponent.
    bool anyDigit = false;
    for (int p = mantissaFrom; p < i; ++p)
        anyDigit = anyDigit || s[p].isDigit();
    if (!anyDigit)
        return 0.0;
    int end = i;
    // E or D starts an exponent only when digits follow: "2D3" gives 2000, "3E" gives 3.
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D') || s[i] == QLatin1Char('d'))) {
        int p = i + 1;
        if (p < n && (s[p] == QLatin1Char('+') || s[p] == QLatin1Char('-')))
            ++p;
        if (digitAt(p)) {
            while (digitAt(p))
                ++p;
            end = p;
        }
    }
    QString number = s.left(end);
    number.replace(QLatin1Char('D'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('e'));
    bool ok = false;
    const double v = number.toDouble(&ok); // C locale: point as decimal sign
    return ok ? v : 0.0;
}

QString profileText(float value) { return printNumber(double(value)).trimmed(); }

} // namespace zpb
