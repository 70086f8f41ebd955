#include "data/TextRules.h"

#include <algorithm>

namespace textrules {

bool isTrimmable(char16_t c) {
  return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

QString trim(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTrimmable(text[begin].unicode())) ++begin;
  while (end > begin && isTrimmable(text[end - 1].unicode())) --end;
  return text.sliced(begin, end - begin).toString();
}

QString lower(const QString& text) { return text.toLower(); }

bool lessByCodeUnits(QStringView a, QStringView b) {
  return std::lexicographical_compare(a.utf16(), a.utf16() + a.size(), b.utf16(),
                                      b.utf16() + b.size());
}

}  // namespace textrules
