/*
 * Checks and masks Brazilian taxpayer numbers. ValidaCPFCNPJ reduces the text to its digits and
 * picks CPF or CNPJ by length. It then recomputes both check digits from weighted sums of the
 * leading digits, where the second sum also weights the first computed digit by 2. FormataCPFCNPJ
 * inserts the mask characters between slices that are taken by character count.
 */
#include "util/cpfcnpj.h"

#include <array>

#include "util/texto.h"

namespace fiscalis {

namespace {

// (s × 10) mod 11, with 10 turned into 0.
int DigitoVerificador(int soma) {
    // Example: a sum of 100 gives 1000 mod 11 = 10, so the digit is 0; a sum of 101 gives 1010 mod
    // 11 = 9.
    const int d = (soma * 10) % 11;
    return d == 10 ? 0 : d;
}

template <std::size_t N>
int SomaPonderada(std::string_view digitos, const std::array<int, N>& pesos) {
    int soma = 0;
    // Reads only the first N characters as digits, so the caller must pass at least N of them; the
    // length checks in ValidaCPFCNPJ ensure 11 or 14.
    for (std::size_t i = 0; i < N; ++i) soma += (digitos[i] - '0') * pesos[i];
    return soma;
}

bool ValidaCNPJ(std::string_view d) {
    static constexpr std::array<int, 12> kPesos1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 12> kPesos2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    const int c1 = DigitoVerificador(SomaPonderada(d, kPesos1));
    const int c2 = DigitoVerificador(SomaPonderada(d, kPesos2) + 2 * c1);
    return c1 == d[12] - '0' && c2 == d[13] - '0';
}

bool ValidaCPF(std::string_view d) {
    static constexpr std::array<int, 9> kPesos1{10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 9> kPesos2{11, 10, 9, 8, 7, 6, 5, 4, 3};
    const int c1 = DigitoVerificador(SomaPonderada(d, kPesos1));
    const int c2 = DigitoVerificador(SomaPonderada(d, kPesos2) + 2 * c1);
    return c1 == d[9] - '0' && c2 == d[10] - '0';
}

}  // namespace

bool ValidaCPFCNPJ(std::string_view texto) {
    // Every non-digit is dropped first, so masked and unmasked input are judged alike.
    const std::string d = TiraEspacos(SomenteNumeros(texto));
    if (d.empty()) return false;
    // Eleven equal digits pass the check digits but are no CPF; fourteen equal
    // digits other than zeros fail on their check digits by themselves.
    if (d.size() == 11 && d.find_first_not_of(d[0]) == std::string::npos) return false;
    if (d == "00000000000000") return false;
    if (d.size() == 14) return ValidaCNPJ(d);
    if (d.size() == 11) return ValidaCPF(d);
    // Any other digit count, such as 12 or 13, is neither kind.
    return false;
}

std::string FormataCPFCNPJ(std::string_view texto) {
    if (texto.empty()) return {};
    // Slices the text from character inicio onward and keeps the first tamanho characters of that
    // slice.
    auto trecho = [&](std::size_t inicio, std::size_t tamanho) {
        // Positions beyond the end give nothing; count characters, not bytes.
        return Esquerda(
            Direita(texto, ContaCaracteres(texto) > inicio ? ContaCaracteres(texto) - inicio : 0),
            tamanho);
    };
    if (ContaCaracteres(texto) == 14)
        return trecho(0, 2) + "." + trecho(2, 3) + "." + trecho(5, 3) + "/" + trecho(8, 4) + "-" +
               trecho(12, 2);
    // A short input leaves the later slices empty: "1234" becomes "123.4..-".
    return trecho(0, 3) + "." + trecho(3, 3) + "." + trecho(6, 3) + "-" + trecho(9, 2);
}

}  // namespace fiscalis
