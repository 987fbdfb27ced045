/*
 * Converts between calendar dates and DataHora's stored pair: a day count from 30/12/1899 and a
 * time of day in ten-thousandths of a second. Dates go to and from a count of days since
 * 1970-01-01, using 400-year eras whose years start in March, and kBase shifts that count to the
 * 1899 origin. Each formatting method decomposes the day count first and prints it with snprintf.
 * LeData parses the two accepted text forms and checks the day against DiasNoMes before it builds
 * a value.
 */
#include "util/data.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "util/sistema.h"

namespace fiscalis {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
std::int64_t DiasDesde1970(std::int64_t a, unsigned m, unsigned d) {
    // Counting years from March puts the leap day at the end of the year, so January and February
    // belong to the year before. Worked check: 1970-01-01 becomes year 1969, era 4, year-of-era
    // 369, day-of-year 306 and day-of-era 135080, and 4 × 146097 + 135080 − 719468 = 0.
    a -= m <= 2;
    // Rounds toward minus infinity, so dates before year 0 fall into the right era.
    const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(a - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilDeDias(std::int64_t z, int& ano, int& mes, int& dia) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    dia = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March, so 10 and 11 are January and February, and their calendar year
    // is one more.
    mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    ano = static_cast<int>(y + (mes <= 2));
}

// 30/12/1899 counted from 1970-01-01.
constexpr std::int64_t kBase = -25569;

bool Bissexto(int a) {
    return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0;
}

std::string Formata(const char* padrao, int a, int b, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, padrao, a, b, c);
    return buf;
}

}  // namespace

int DiasNoMes(int ano, int mes) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Leap years follow the Gregorian rule in Bissexto: 2000 is a leap year and 1900 is not.
    if (mes == 2 && Bissexto(ano)) return 29;
    return kDias[(mes - 1) % 12];
}

DataHora DataHora::DeData(int ano, int mes, int dia) {
    // 30/12/1899 gives −25569 − kBase = 0, which is the zero value.
    return DataHora(
        static_cast<std::int32_t>(
            DiasDesde1970(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) - kBase),
        0);
}

DataHora DataHora::DeDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo,
                              int decimilis) {
    DataHora d = DeData(ano, mes, dia);
    // Example: 13:05:09 is 47109 seconds and is stored as 471090000.
    d.decimilis_ =
        ((static_cast<std::int64_t>(hora) * 60 + minuto) * 60 + segundo) * 10000 + decimilis;
    return d;
}

DataHora DataHora::Agora() {
    const auto agora = std::chrono::system_clock::now();
    const std::time_t segundos = std::chrono::system_clock::to_time_t(agora);
    const auto fracao = agora - std::chrono::system_clock::from_time_t(segundos);
    const std::tm local = HoraLocal(segundos);
    // Microseconds divided by 100 give ten-thousandths: 123456 µs becomes 1234.
    const auto decimilis =
        std::chrono::duration_cast<std::chrono::microseconds>(fracao).count() / 100;
    return DeDataHora(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec, static_cast<int>(decimilis));
}

void DataHora::Decompoe(int& ano, int& mes, int& dia) const {
    CivilDeDias(static_cast<std::int64_t>(dias_) + kBase, ano, mes, dia);
}

void DataHora::DecompoeHora(int& hora, int& minuto, int& segundo, int& decimilis) const {
    std::int64_t t = decimilis_;
    decimilis = static_cast<int>(t % 10000);
    t /= 10000;
    segundo = static_cast<int>(t % 60);
    t /= 60;
    minuto = static_cast<int>(t % 60);
    // Hours are not wrapped at 24, so a time count of a day or more yields an hour of 24 or above.
    hora = static_cast<int>(t / 60);
}

std::string DataHora::FormataDDMMAAAA() const {
    int a, m, d;
    Decompoe(a, m, d);
    return Formata("%02d%02d%04d", d, m, a);
}

std::string DataHora::FormataBR() const {
    int a, m, d;
    Decompoe(a, m, d);
    return Formata("%02d/%02d/%04d", d, m, a);
}

std::string DataHora::FormataISO() const {
    int a, m, d;
    Decompoe(a, m, d);
    return Formata("%04d-%02d-%02d", a, m, d);
}

std::string DataHora::FormataBRComHora() const {
    std::string r = FormataBR();
    int h, mi, s, dm;
    DecompoeHora(h, mi, s, dm);
    // Only hours, minutes and seconds decide this; a time made only of ten-thousandths still
    // prints as a bare date.
    if (h || mi || s) r += Formata(" %02d:%02d:%02d", h, mi, s);
    return r;
}

int AnoDaData(DataHora data) {
    int a, m, d;
    data.Decompoe(a, m, d);
    return a;
}

std::string FormataDataSQL(DataHora data) {
    return data.FormataISO();
}

std::optional<DataHora> LeData(std::string_view t) {
    auto numero = [&](std::size_t pos, std::size_t tam, int& v) {
        // Fails when the field runs past the end of the text or holds a non-digit, so signs and
        // blanks are refused.
        if (pos + tam > t.size()) return false;
        v = 0;
        for (std::size_t i = pos; i < pos + tam; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
        }
        return true;
    };
    int a, m, d;
    // Both accepted forms are exactly ten characters long, and the separator positions choose
    // which field order is read.
    if (t.size() == 10 && t[2] == '/' && t[5] == '/') {
        if (!numero(0, 2, d) || !numero(3, 2, m) || !numero(6, 4, a)) return std::nullopt;
    } else if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        if (!numero(0, 4, a) || !numero(5, 2, m) || !numero(8, 2, d)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The day is checked against its month: 29/02/2023 fails because DiasNoMes(2023, 2) is 28,
    // while 29/02/2024 passes.
    if (a < 1 || m < 1 || m > 12 || d < 1 || d > DiasNoMes(a, m)) return std::nullopt;
    return DataHora::DeData(a, m, d);
}

}  // namespace fiscalis
