// Separator split, trimming and lower-casing of any UTF-16 text, lone surrogates included.
#include "FuzzCheck.h"

#include "data/InfoValues.h"
#include "data/TextRules.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool isSeparatorUnit(char16_t unit) {
  return unit == u'\n' || unit == u'\u2022' || unit == u'-' || unit == u'\u2013' ||
         unit == u'\u2014' || unit == u';';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> units(size / 2);
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
  const QStringView text(units.data(), static_cast<qsizetype>(units.size()));

  const QStringList pieces = splitAtSeparators(text);
  FUZZ_CHECK(!pieces.isEmpty());
  qsizetype kept = 0;
  for (const QString& piece : pieces) {
    for (const QChar unit : piece) FUZZ_CHECK(!isSeparatorUnit(unit.unicode()));
    kept += piece.size();
  }
  qsizetype separatorUnits = 0;
  for (const char16_t unit : units) separatorUnits += isSeparatorUnit(unit) ? 1 : 0;
  FUZZ_CHECK(kept <= text.size() - separatorUnits);
  if (separatorUnits == 0) FUZZ_CHECK(pieces.size() == 1 && pieces.front() == text);

  const QString trimmed = textrules::trim(text);
  FUZZ_CHECK(text.contains(trimmed));
  FUZZ_CHECK(trimmed.isEmpty() || (!textrules::isTrimmable(trimmed.front().unicode()) &&
                                   !textrules::isTrimmable(trimmed.back().unicode())));
  FUZZ_CHECK(textrules::trim(trimmed) == trimmed);

  const QString lowered = textrules::lower(text.toString());
  FUZZ_CHECK(textrules::lower(lowered) == lowered);
  return 0;
}
