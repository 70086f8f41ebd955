#pragma once

#include <QString>
#include <QStringView>

// Text rules shared by every screen and loader. Texts are UTF-16 code units.
namespace textrules {

// Removes, from both ends, U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF. (Not QString::trimmed: U+FEFF is in the set.)
QString trim(QStringView text);
bool isTrimmable(char16_t unit);

// Unicode default lower-case mapping, independent of language.
QString lower(const QString& text);

// Code unit by code unit; a shorter prefix comes first.
bool lessByCodeUnits(QStringView a, QStringView b);

}  // namespace textrules
