// Date-time values: a day count since 30/12/1899 and the time of day.
// The zero value stands for an unset date and prints as 30121899.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fiscalis {

class DataHora {
  public:
    static constexpr std::int64_t kDecimilisPorDia = 864000000;  // 1/10000 s

    constexpr DataHora() = default;
    static DataHora DeData(int ano, int mes, int dia);
    static DataHora DeDataHora(int ano, int mes, int dia, int hora, int minuto, int segundo,
                               int decimilis = 0);
    static constexpr DataHora DeSerial(std::int32_t dias, std::int64_t decimilisDoDia) {
        return DataHora(dias, decimilisDoDia);
    }
    // The workstation's local clock.
    static DataHora Agora();

    constexpr std::int32_t Dias() const { return dias_; }
    constexpr std::int64_t DecimilisDoDia() const { return decimilis_; }
    constexpr bool Zero() const { return dias_ == 0 && decimilis_ == 0; }

    DataHora SoData() const { return DataHora(dias_, 0); }
    DataHora SoHora() const { return DataHora(0, decimilis_); }

    void Decompoe(int& ano, int& mes, int& dia) const;
    void DecompoeHora(int& hora, int& minuto, int& segundo, int& decimilis) const;

    // "31012024": the file's date fields.
    std::string FormataDDMMAAAA() const;
    // "31/01/2024": the program's date format.
    std::string FormataBR() const;
    // "2024-01-31"
    std::string FormataISO() const;
    // "31/01/2024 13:05:09"; the time is left out when it is midnight.
    std::string FormataBRComHora() const;

    constexpr auto operator<=>(const DataHora&) const = default;

  private:
    constexpr DataHora(std::int32_t d, std::int64_t t) : dias_(d), decimilis_(t) {}
    std::int32_t dias_ = 0;
    std::int64_t decimilis_ = 0;
};

// The calendar year of a date.
int AnoDaData(DataHora data);

// A date as the SQL literal's text, "yyyy-mm-dd" (without quotes); the time is
// ignored. A zero date is the caller's to replace (see DataSQL in db).
std::string FormataDataSQL(DataHora data);

// Reads "dd/mm/yyyy" (the program's format) or "yyyy-mm-dd"; nothing when the
// text is not a valid date.
std::optional<DataHora> LeData(std::string_view texto);

// The last day of a month.
int DiasNoMes(int ano, int mes);

}  // namespace fiscalis
