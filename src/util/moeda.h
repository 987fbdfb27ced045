// Exact money, rates and quantities: a signed 64-bit count of ten-thousandths.
// Nothing on an amount's way to the file goes through binary floating point.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fiscalis {

// A text that is not a number, or a value out of range.
class ErroConversao : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Moeda {
  public:
    static constexpr std::int64_t kEscala = 10000;

    constexpr Moeda() = default;
    static constexpr Moeda DeDecimilesimos(std::int64_t v) { return Moeda(v); }
    static Moeda DeInteiro(std::int64_t v);
    // A value with `escala` decimal places, as Firebird stores NUMERIC/DECIMAL
    // (`escala` is the number of decimals, 0 or more). Beyond four decimals it
    // rounds to nearest, ties to even.
    static Moeda DeEscalado(std::int64_t valor, int escala);
    // "1234,5", "1234.5", "-3", "1e3"; rounds to four decimals, ties to even.
    static Moeda DeTexto(std::string_view texto);
    // Only for columns the database hands over as floating point.
    static Moeda DeDouble(double v);

    constexpr std::int64_t Decimilesimos() const { return valor_; }
    // Whole part, truncated towards zero.
    std::int64_t ParteInteira() const { return valor_ / kEscala; }

    // The program's number-to-text: shortest form, "," before the decimals,
    // no grouping ("1234,5", "-3", "0").
    std::string Texto() const;

    constexpr auto operator<=>(const Moeda&) const = default;
    Moeda operator+(Moeda o) const;
    Moeda operator-(Moeda o) const;
    Moeda operator-() const;
    Moeda& operator+=(Moeda o) { return *this = *this + o; }
    Moeda& operator-=(Moeda o) { return *this = *this - o; }

  private:
    constexpr explicit Moeda(std::int64_t v) : valor_(v) {}
    std::int64_t valor_ = 0;
};

// a × b / c, computed exactly and rounded once to four decimals, ties to even.
// Throws std::domain_error when c is zero and ErroConversao on overflow.
Moeda MultiplicaDivide(Moeda a, Moeda b, Moeda c);
inline Moeda Multiplica(Moeda a, Moeda b) {
    return MultiplicaDivide(a, b, Moeda::DeInteiro(1));
}
inline Moeda Divide(Moeda a, Moeda b) {
    return MultiplicaDivide(a, Moeda::DeInteiro(1), b);
}

// A number written as text, rounded half away from zero to `decimais` places,
// with `separador` before the decimals, no grouping and no sign on a value that
// rounds to zero. The input may use "." or "," as its decimal point; anything
// else that is not a number throws ErroConversao. An empty text is 0.
std::string FormataValor(std::string_view texto, char separador, int decimais);

// The form every money field of the file takes: "," and two decimals.
std::string FormataValor(Moeda valor);

// Four-decimal fields ("2,5000").
std::string FormataQuatroDecimais(Moeda valor);

}  // namespace fiscalis
