/*
 * Parses decimal text into an exact sign, digit string and power of ten (LeDecimal) and splits it
 * into integer and fraction digits (Separa). Rounding is done on those digit strings before any
 * integer is built, so a value never passes through binary floating point. Moeda conversions and
 * MultiplicaDivide widen to 128-bit integers and narrow back through ParaInt64, which throws
 * ErroConversao past the int64 range. The arithmetic operators apply the same rule with checked
 * builtins. FormataValor reuses the parser and splitter but rounds half away from zero, where
 * Moeda rounds ties to even.
 */
#include "util/moeda.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace fiscalis {

namespace {

using Int128 = __int128;

// A decimal number as written: value = digitos × 10^expoente.
struct Decimal {
    bool negativo = false;
    std::string digitos;
    int expoente = 0;
};

[[noreturn]] void FalhaConversao(std::string_view texto) {
    throw ErroConversao("'" + std::string(texto) + "' não é um valor numérico válido");
}

// Accepts blanks or tabs around the number, one sign, digits with at most one ',' or '.', and an
// optional exponent; any other character ends the scan and then fails the final check. Example:
// "-12,50e1" gives digitos "1250", casas 2 and exponent 1, so expoente is -1 and the value is
// -125.
Decimal LeDecimal(std::string_view original) {
    std::string_view t = original;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);

    Decimal d;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) d.negativo = t[i++] == '-';
    bool separador = false, algumDigito = false;
    int casas = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            d.digitos += c;
            algumDigito = true;
            if (separador) ++casas;
        } else if ((c == ',' || c == '.') && !separador) {
            separador = true;
        } else {
            break;
        }
    }
    if (!algumDigito) FalhaConversao(original);
    int expoente = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegativo = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) expNegativo = t[i++] == '-';
        bool algum = false;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
            expoente = expoente * 10 + (t[i] - '0');
            // The cap keeps the int from overflowing and bounds the zeros Separa may later append.
            if (expoente > 1000) FalhaConversao(original);
            algum = true;
        }
        if (!algum) FalhaConversao(original);
        if (expNegativo) expoente = -expoente;
    }
    if (i != t.size()) FalhaConversao(original);
    d.expoente = expoente - casas;
    // Leading zeros carry nothing; keep at least one digit.
    const std::size_t primeiro = d.digitos.find_first_not_of('0');
    d.digitos = primeiro == std::string::npos ? "0" : d.digitos.substr(primeiro);
    // A zero never keeps its minus sign, so "-0,00" reads as plain 0.
    if (d.digitos == "0") d.negativo = false;
    return d;
}

// Integer digits and decimal digits of a decimal, as written.
std::pair<std::string, std::string> Separa(const Decimal& d) {
    // With digitos "125" and expoente -1 the middle branch returns {"12", "5"}; with "5" and -3
    // the last branch pads to {"0", "005"}.
    if (d.expoente >= 0)
        return {d.digitos + std::string(static_cast<std::size_t>(d.expoente), '0'), ""};
    const std::size_t casas = static_cast<std::size_t>(-d.expoente);
    if (d.digitos.size() > casas)
        return {d.digitos.substr(0, d.digitos.size() - casas),
                d.digitos.substr(d.digitos.size() - casas)};
    return {"0", std::string(casas - d.digitos.size(), '0') + d.digitos};
}

// Adds one unit to the last digit of a digit string.
void Incrementa(std::string& numero) {
    // Carries through trailing nines: "0999" becomes "1000" and "99" grows to "100".
    std::size_t i = numero.size();
    while (i > 0 && numero[i - 1] == '9') numero[--i] = '0';
    if (i == 0)
        numero.insert(numero.begin(), '1');
    else
        ++numero[i - 1];
}

Int128 Potencia10(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// n / d rounded to nearest, ties to even.
Int128 DivideArredondaPar(Int128 n, Int128 d) {
    // C++ division truncates towards zero, so q moves one step away from zero when twice the
    // remainder passes the divisor, or equals it while q is odd. Example: 25/10 gives 2 (tie,
    // even), 35/10 gives 4, and -35/10 goes from -3 to -4.
    Int128 q = n / d;
    Int128 r = n % d;
    if (r == 0) return q;
    const bool negativo = (n < 0) != (d < 0);
    Int128 r2 = r < 0 ? -r : r;
    Int128 dAbs = d < 0 ? -d : d;
    r2 *= 2;
    if (r2 > dAbs || (r2 == dAbs && (q % 2 != 0))) q += negativo ? -1 : 1;
    return q;
}

std::int64_t ParaInt64(Int128 v, std::string_view contexto) {
    if (v > std::numeric_limits<std::int64_t>::max() ||
        v < std::numeric_limits<std::int64_t>::min())
        throw ErroConversao("valor fora do limite: " + std::string(contexto));
    return static_cast<std::int64_t>(v);
}

}  // namespace

Moeda Moeda::DeInteiro(std::int64_t v) {
    // The product is formed in 128 bits so that a value past the int64 range is reported instead
    // of wrapping.
    return Moeda(ParaInt64(static_cast<Int128>(v) * kEscala, std::to_string(v)));
}

Moeda Moeda::DeEscalado(std::int64_t valor, int escala) {
    // Up to four decimals the value is scaled exactly: valor 12345 at escala 2 becomes 1234500
    // ten-thousandths. A negative escala multiplies further. Beyond four decimals it divides by
    // 10^(escala-4): 123455 at escala 5 is 12345,5 ten-thousandths, a tie rounded to the even
    // 12346.
    if (escala <= 4) {
        if (escala < -18) throw ErroConversao("escala fora do limite");
        Int128 v = static_cast<Int128>(valor);
        if (escala >= 0)
            v *= Potencia10(4 - escala);
        else
            v *= Potencia10(4) * Potencia10(-escala);
        return Moeda(ParaInt64(v, std::to_string(valor)));
    }
    if (escala > 38) throw ErroConversao("escala fora do limite");
    return Moeda(
        ParaInt64(DivideArredondaPar(valor, Potencia10(escala - 4)), std::to_string(valor)));
}

Moeda Moeda::DeTexto(std::string_view texto) {
    const Decimal d = LeDecimal(texto);
    auto [inteiros, fracao] = Separa(d);
    // Keeps four fraction digits, padded with zeros, so numero holds the value in ten-thousandths
    // as digits: "1234,5" gives "12345000".
    std::string kept = fracao.substr(0, std::min<std::size_t>(4, fracao.size()));
    kept.append(4 - kept.size(), '0');
    std::string numero = inteiros + kept;
    // Ties to even, decided on every dropped digit.
    bool sobe = false;
    // The first dropped digit, any later nonzero digit and the parity of the last kept digit
    // decide: "0,00005" gives 0, "0,00015" gives 0,0002 and "0,000051" gives 0,0001.
    if (fracao.size() > 4) {
        const char primeiro = fracao[4];
        const bool restoNaoZero = fracao.find_first_not_of('0', 5) != std::string::npos;
        const bool ultimoImpar = (numero.back() - '0') % 2 != 0;
        sobe = primeiro > '5' || (primeiro == '5' && (restoNaoZero || ultimoImpar));
    }
    if (sobe) Incrementa(numero);
    const std::size_t primeiro = numero.find_first_not_of('0');
    numero = primeiro == std::string::npos ? "0" : numero.substr(primeiro);
    // This bound keeps the 128-bit accumulation below from overflowing; ParaInt64 then rejects
    // 19-digit values past the int64 range.
    if (numero.size() > 19) FalhaConversao(texto);
    Int128 v = 0;
    for (char c : numero) v = v * 10 + (c - '0');
    if (d.negativo) v = -v;
    return Moeda(ParaInt64(v, texto));
}

Moeda Moeda::DeDouble(double v) {
    char buf[64];
    // %.15g prints at most 15 significant digits, so 0.1 reaches DeTexto as "0.1" rather than its
    // binary expansion. The text may carry an exponent, which LeDecimal accepts; "nan" and "inf"
    // fail there with ErroConversao.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return DeTexto(buf);
}

std::string Moeda::Texto() const {
    const bool negativo = valor_ < 0;
    // The absolute value is taken in unsigned arithmetic so that the int64 minimum, which has no
    // positive counterpart, still converts.
    const unsigned long long abs =
        negativo ? 0ULL - static_cast<unsigned long long>(valor_) : valor_;
    std::string r = std::to_string(abs / kEscala);
    unsigned long long frac = abs % kEscala;
    if (frac != 0) {
        std::string casas = std::to_string(frac);
        // Left padding restores the zeros of small fractions before the trailing ones are trimmed:
        // 5 becomes "0005" and 5000 becomes "5".
        casas.insert(0, 4 - casas.size(), '0');
        while (casas.back() == '0') casas.pop_back();
        r += ',' + casas;
    }
    return negativo ? "-" + r : r;
}

Moeda Moeda::operator+(Moeda o) const {
    std::int64_t r;
    if (__builtin_add_overflow(valor_, o.valor_, &r)) throw ErroConversao("soma fora do limite");
    return Moeda(r);
}

Moeda Moeda::operator-(Moeda o) const {
    std::int64_t r;
    if (__builtin_sub_overflow(valor_, o.valor_, &r))
        throw ErroConversao("diferença fora do limite");
    return Moeda(r);
}

Moeda Moeda::operator-() const {
    // Goes through checked subtraction, so negating the int64 minimum throws instead of wrapping.
    return Moeda() - *this;
}

Moeda MultiplicaDivide(Moeda a, Moeda b, Moeda c) {
    if (c.Decimilesimos() == 0) throw std::domain_error("divisão por zero");
    // Both factors are in ten-thousandths, so the product has scale 10^8, and dividing by c brings
    // it back to 10^4 in a single rounding. Example: 2,5 × 3 / 1 is 25000 × 30000 / 10000 = 75000,
    // which is 7,5.
    const Int128 produto = static_cast<Int128>(a.Decimilesimos()) * b.Decimilesimos();
    return Moeda::DeDecimilesimos(
        ParaInt64(DivideArredondaPar(produto, c.Decimilesimos()), "multiplicação"));
}

std::string FormataValor(std::string_view texto, char separador, int decimais) {
    if (decimais < 0) decimais = 0;
    const Decimal d = LeDecimal(texto.empty() ? std::string_view("0") : texto);

    auto [inteiros, fracao] = Separa(d);
    const std::size_t n = static_cast<std::size_t>(decimais);
    // Only the first dropped digit decides here: "2,345" at two decimals gives "2,35" and "-0,005"
    // gives "-0,01".
    const bool sobe = fracao.size() > n && fracao[n] >= '5';  // half away from zero
    if (fracao.size() > n) fracao.resize(n);
    fracao.append(n - fracao.size(), '0');
    std::string numero = inteiros + fracao;
    if (sobe) Incrementa(numero);
    std::string parteInteira = numero.substr(0, numero.size() - n);
    const std::string parteDecimal = numero.substr(numero.size() - n);
    const std::size_t primeiro = parteInteira.find_first_not_of('0');
    parteInteira = primeiro == std::string::npos ? "0" : parteInteira.substr(primeiro);

    // The sign is judged after rounding, so "-0,004" at two decimals gives "0,00".
    const bool zero = numero.find_first_not_of('0') == std::string::npos;
    std::string r = (d.negativo && !zero) ? "-" : "";
    r += parteInteira;
    if (n > 0) {
        r += separador;
        r += parteDecimal;
    }
    return r;
}

std::string FormataValor(Moeda valor) {
    // Texto gives the exact decimal, which FormataValor then rounds half away from zero to two
    // places.
    return FormataValor(valor.Texto(), ',', 2);
}

std::string FormataQuatroDecimais(Moeda valor) {
    return FormataValor(valor.Texto(), ',', 4);
}

}  // namespace fiscalis
