// The password of lumar.ini's key PASSWORDS, kept as a text of decimal digits.
//
// Scheme (ours; the ERP's own arithmetic is not known to us): the password is
// taken as Windows-1252 bytes c[0..n-1]. The stored text is n groups of five
// decimal digits; the group at position k (0 = leftmost) holds the character
// c[n-1-k], so the last group gives the first character. A group's number is
//
//     g = c × 347 + 31 × (k + 1) + 7 × n
//
// which for n ≤ 64 stays below 100000. Reading takes the whole groups only (a
// shorter rest is ignored) and stops at the first group that is not five
// digits or does not give a character code from 1 to 255; the characters read
// until then form the password. An empty text gives an empty password.
#pragma once

#include <string>
#include <string_view>

namespace fiscalis {

constexpr int kDivisorSenha = 347;
constexpr std::size_t kTamanhoMaximoSenha = 64;

std::string DesembaralhaSenha(std::string_view guardada);

// The inverse, to write a lumar.ini for a given password. Throws
// std::invalid_argument for an empty or too long password, or one with a
// character that Windows-1252 lacks.
std::string EmbaralhaSenha(std::string_view senha);

}  // namespace fiscalis
