/*
 * Answers membership by binary search over a constexpr array of string views, so a look-up neither
 * allocates nor copies. The search relies on the array's byte order, which is checked at compile
 * time.
 */
#include "utils/qualifier/language_code.h"

#include <algorithm>
#include <array>

namespace quorvel::utils::qualifier {

namespace {

// The size is written out on purpose: an extra entry does not compile, and a missing one leaves an
// empty view after "Zu", which breaks the sorted order and fails the assertion below.
constexpr std::array<std::string_view, 183> kLanguageCodes = {
    "Aa", "Ab", "Ae", "Af", "Ak", "Am", "An", "Ar", "As", "Av", "Ay", "Az", "Ba", "Be", "Bg", "Bi",
    "Bm", "Bn", "Bo", "Br", "Bs", "Ca", "Ce", "Ch", "Co", "Cr", "Cs", "Cu", "Cv", "Cy", "Da", "De",
    "Dv", "Dz", "Ee", "El", "En", "Eo", "Es", "Et", "Eu", "Fa", "Ff", "Fi", "Fj", "Fo", "Fr", "Fy",
    "Ga", "Gd", "Gl", "Gn", "Gu", "Gv", "Ha", "He", "Hi", "Ho", "Hr", "Ht", "Hu", "Hy", "Hz", "Ia",
    "Id", "Ie", "Ig", "Ii", "Ik", "Io", "Is", "It", "Iu", "Ja", "Jv", "Ka", "Kg", "Ki", "Kj", "Kk",
    "Kl", "Km", "Kn", "Ko", "Kr", "Ks", "Ku", "Kv", "Kw", "Ky", "La", "Lb", "Lg", "Li", "Ln", "Lo",
    "Lt", "Lu", "Lv", "Mg", "Mh", "Mi", "Mk", "Ml", "Mn", "Mr", "Ms", "Mt", "My", "Na", "Nb", "Nd",
    "Ne", "Ng", "Nl", "Nn", "No", "Nr", "Nv", "Ny", "Oc", "Oj", "Om", "Or", "Os", "Pa", "Pi", "Pl",
    "Ps", "Pt", "Qu", "Rm", "Rn", "Ro", "Ru", "Rw", "Sa", "Sc", "Sd", "Se", "Sg", "Si", "Sk", "Sl",
    "Sm", "Sn", "So", "Sq", "Sr", "Ss", "St", "Su", "Sv", "Sw", "Ta", "Te", "Tg", "Th", "Ti", "Tk",
    "Tl", "Tn", "To", "Tr", "Ts", "Tt", "Tw", "Ty", "Ug", "Uk", "Ur", "Uz", "Ve", "Vi", "Vo", "Wa",
    "Wo", "Xh", "Yi", "Yo", "Za", "Zh", "Zu"};

static_assert(std::ranges::is_sorted(kLanguageCodes), "binary search needs sorted entries");

}  // namespace

// Text of any length may be passed; an empty or longer one simply equals no entry.
bool languageTableContains(std::string_view capitalised) noexcept {
  return std::ranges::binary_search(kLanguageCodes, capitalised);
}

}  // namespace quorvel::utils::qualifier
