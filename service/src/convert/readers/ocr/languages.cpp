/*
 * Maps a document's language tag to the name of a recognition model, or to an empty string when
 * none fits. The tag is lowercased and checked for characters unfit for a file name, then its
 * region is cut off or used to choose between the Chinese models. What is left is looked up in a
 * table of language codes, and otherwise passes only if it has the shape of a model name itself.
 */
#include "convert/readers/ocr/languages.hpp"

#include <algorithm>
#include <cctype>
#include <map>

namespace sonvera::convert::ocr {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool letters_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

}  // namespace

std::string model_for_language(std::string_view language) {
  std::string tag = lower(language);
  // The name ends up in a file name: nothing but letters, digits and the
  // separators of language tags.
  if (!std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      }))
    return {};
  if (const auto cut = tag.find_first_of("-_"); cut != std::string::npos && cut <= 3) {
    const std::string base = tag.substr(0, cut);
    const std::string region = tag.substr(cut + 1);
    if (base == "zh")
      return region == "tw" || region == "hk" || region == "hant" ? "chi_tra" : "chi_sim";
    // A two-letter base drops what follows: "de-at" becomes "de", which the table turns into
    // "deu". A three-letter base keeps a tail of up to four characters, because "chi_sim" is a
    // model name as a whole.
    if (letters_only(base) && (base.size() == 2 || region.size() > 4)) tag = base;
  }
  static const std::map<std::string, std::string, std::less<>> iso = {
      {"ar", "ara"}, {"bg", "bul"},    {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"},
      {"de", "deu"}, {"el", "ell"},    {"en", "eng"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"},
      {"fa", "fas"}, {"fi", "fin"},    {"fr", "fra"}, {"ga", "gle"}, {"he", "heb"}, {"hi", "hin"},
      {"hr", "hrv"}, {"hu", "hun"},    {"id", "ind"}, {"is", "isl"}, {"it", "ita"}, {"ja", "jpn"},
      {"ko", "kor"}, {"lt", "lit"},    {"lv", "lav"}, {"nb", "nor"}, {"nl", "nld"}, {"nn", "nor"},
      {"no", "nor"}, {"pl", "pol"},    {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"sk", "slk"},
      {"sl", "slv"}, {"sr", "srp"},    {"sv", "swe"}, {"th", "tha"}, {"tr", "tur"}, {"uk", "ukr"},
      {"vi", "vie"}, {"zh", "chi_sim"}};
  if (auto it = iso.find(tag); it != iso.end()) return it->second;
  // The engine's own names pass as they are ("deu", "chi_sim"); anything
  // else could name another file, or several models at once ("eng+deu").
  const auto cut = tag.find('_');
  const std::string head = tag.substr(0, cut);
  const std::string tail = cut == std::string::npos ? "" : tag.substr(cut + 1);
  // Only the shape is tested: three letters, then optionally an underscore and three or four more,
  // as in "srp_latn". An empty tag fails on the head's length.
  if (head.size() == 3 && letters_only(head) &&
      (cut == std::string::npos || (tail.size() >= 3 && tail.size() <= 4 && letters_only(tail))))
    return tag;
  return {};
}

}  // namespace sonvera::convert::ocr
