#include "admin/profile.h"

#include "shared/textfile.h"

#include <cmath>

namespace zpb {

QString profileFilePath() { return joinPath(G().Programmordner, QStringLiteral("Listen"), QStringLiteral("Profil.dat")); }

bool writeProfile(const ProfilArray& profile, QString* error)
{
    QList<double> numbers;
    numbers.reserve(kProfileNumbers);
    for (int e = 0; e < kEpisodes; ++e)
        for (int k = 0; k < kGradedSlots; ++k)
            for (int t = 0; t < kKinds; ++t)
                numbers << double(profile[e][k][t]);
    return writeNumbers(profileFilePath(), numbers, error);
}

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
