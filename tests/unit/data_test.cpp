/*
 * Checks DataHora's formats and day count, the parsing done by LeData and the month lengths from
 * DiasNoMes.
 */
#include "util/data.h"

#include <gtest/gtest.h>

namespace fiscalis {
namespace {

TEST(Data, Formatos) {
    const auto d = DataHora::DeDataHora(2024, 2, 29, 23, 59, 59, 9990);
    EXPECT_EQ(FormataDataSQL(d), "2024-02-29");  // the time of day is ignored
    EXPECT_EQ(d.FormataDDMMAAAA(), "29022024");
    EXPECT_EQ(d.FormataBR(), "29/02/2024");
    EXPECT_EQ(DataHora::DeData(2024, 1, 31).FormataISO(), "2024-01-31");
    EXPECT_EQ(DataHora().FormataDDMMAAAA(), "30121899");  // the zero date
    // Dias counts from 30/12/1899, the zero date, so 1/1/1900 is two days on.
    EXPECT_EQ(DataHora::DeData(1899, 12, 30).Dias(), 0);
    EXPECT_EQ(DataHora::DeData(1900, 1, 1).Dias(), 2);
    EXPECT_EQ(DataHora::DeData(2024, 1, 1).Dias(), 45292);
    EXPECT_EQ(AnoDaData(DataHora::DeData(2019, 10, 7)), 2019);
}

TEST(Data, LeData) {
    EXPECT_EQ(LeData("31/12/2018"), DataHora::DeData(2018, 12, 31));
    EXPECT_EQ(LeData("2024-02-29"), DataHora::DeData(2024, 2, 29));
    // Rejected here: days the month lacks, a one-digit day or month, another separator, empty text
    // and letters.
    for (const char* t : {"29/02/2023", "31/04/2024", "1/1/2024", "2024.01.31", "", "aa/bb/cccc"})
        EXPECT_FALSE(LeData(t).has_value()) << t;
}

TEST(Data, DiasNoMes) {
    EXPECT_EQ(DiasNoMes(2024, 2), 29);
    // 1900 is divisible by 100 but not by 400, so its February has 28 days; 2000 is divisible by
    // 400 and has 29.
    EXPECT_EQ(DiasNoMes(1900, 2), 28);
    EXPECT_EQ(DiasNoMes(2000, 2), 29);
    EXPECT_EQ(DiasNoMes(2024, 12), 31);
}

}  // namespace
}  // namespace fiscalis
