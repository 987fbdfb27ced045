#include "util/verificadores.h"

#include <algorithm>
#include <array>

#include "util/texto.h"

namespace fiscalis {

namespace {

int Digito(char c) {
    return c - '0';
}

// Σ digit × weight, the weights running from 2 at the rightmost digit up to
// `maximo` and then from 2 again (the modulo-11 rule of the key and of the IE).
int SomaModulo11(std::string_view digitos, int maximo) {
    int soma = 0, peso = 2;
    for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
        soma += Digito(*it) * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    return soma;
}

// Codes IBGE issued whose last digit does not follow its own rule.
constexpr std::array<std::string_view, 9> kMunicipiosExcecao = {"2201919", "2201988", "2202251",
                                                                "2611533", "3117836", "3152131",
                                                                "4305871", "5203939", "5203962"};

}  // namespace

bool ChaveDeAcessoValida(std::string_view chave) {
    if (chave.size() != 44 || !SoDigitos(chave)) return false;
    const int resto = SomaModulo11(chave.substr(0, 43), 9) % 11;
    const int dv = resto < 2 ? 0 : 11 - resto;
    return dv == Digito(chave[43]);
}

PartesDaChave PartesDe(std::string_view chave) {
    return {chave.substr(20, 2), chave.substr(22, 3), chave.substr(25, 9)};
}

bool MunicipioValido(std::string_view codigo) {
    if (codigo.size() != 7 || !SoDigitos(codigo)) return false;
    if (std::find(kMunicipiosExcecao.begin(), kMunicipiosExcecao.end(), codigo) !=
        kMunicipiosExcecao.end())
        return true;
    int soma = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        const int produto = Digito(codigo[i]) * (i % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    return (10 - soma % 10) % 10 == Digito(codigo[6]);
}

bool InscricaoEstadualPEValida(std::string_view ie) {
    if (!SoDigitos(ie)) return false;
    if (ie.size() == 9) {
        const auto dv = [](std::string_view base) {
            const int resto = SomaModulo11(base, 9) % 11;
            return resto < 2 ? 0 : 11 - resto;
        };
        return dv(ie.substr(0, 7)) == Digito(ie[7]) && dv(ie.substr(0, 8)) == Digito(ie[8]);
    }
    if (ie.size() == 14) {
        // Weights 5 4 3 2 1 9 8 7 6 5 4 3 2 over the first 13 digits.
        static constexpr std::array<int, 13> kPesos{5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2};
        int soma = 0;
        for (std::size_t i = 0; i < 13; ++i) soma += Digito(ie[i]) * kPesos[i];
        int dv = 11 - soma % 11;
        if (dv > 9) dv -= 10;
        return dv == Digito(ie[13]);
    }
    return false;
}

}  // namespace fiscalis
