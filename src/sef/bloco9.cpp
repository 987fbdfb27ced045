/*
 * Writes block 9 after every other block: 9001, one 9900 line per record type from
 * TabelaContadores, then the block's count in 9990 and the file's in 9999. The order is required,
 * because 9990 needs the final 9900 count and 9999 adds the totals that each block's closing
 * writer stored.
 */
#include "sef/bloco9.h"

#include <set>
#include <string>

namespace fiscalis {

namespace {

// Written whatever their count; every other type only when present.
const std::set<std::string> kSempre = {"0000", "0001", "0005", "0100", "0990", "9001"};

}  // namespace

void Bloco9::pBloco9() {
    pRegistro9001();
    pRegistro9900();
    pRegistro9990();
    pRegistro9999();
}

void Bloco9::pRegistro9001() {
    ctx_.Registro(ctx_.qt.iQt_9001, "9001", {"0"});
    ctx_.GaugeProgresso.Avanca();
}

void Bloco9::pReg9900(int iReg, const std::string& sReg) {
    ctx_.Registro(ctx_.qt.iQt_9900, "9900", {sReg, std::to_string(iReg)});
}

void Bloco9::pRegistro9900() {
    for (const auto& [codigo, contador] : TabelaContadores()) {
        const int n = ctx_.qt.*contador;
        // Types in kSempre get a 9900 line even with a zero count. Any other type appears only
        // when it has at least one line.
        if (n > 0 || kSempre.count(codigo)) pReg9900(n, codigo);
        if (std::string(codigo) == "0000") ctx_.GaugeProgresso.Avanca();
    }
    // This line and the two that follow count themselves.
    pReg9900(ctx_.qt.iQt_9900 + 3, "9900");
    pReg9900(1, "9990");
    pReg9900(1, "9999");
    ctx_.GaugeProgresso.Avanca();
}

void Bloco9::pRegistro9990() {
    auto& q = ctx_.qt;
    // The +2 covers the 9990 and 9999 lines. They are written with fArquivo.Linha, so no counter
    // sees them.
    q.iQt_Bloco9 = q.iQt_9001 + q.iQt_9900 + 2;
    ctx_.fArquivo.Linha("9990", {std::to_string(q.iQt_Bloco9)});
    ctx_.GaugeProgresso.Avanca();
}

void Bloco9::pRegistro9999() {
    const auto& q = ctx_.qt;
    // Blocks C and E put their totals into the counters. A block that was not written adds 0,
    // since every counter starts at zero.
    const int total = q.iQt_Bloco0 + q.iQt_BlocoC + q.iQt_BlocoE + q.iQt_BlocoH + q.iQt_Bloco9;
    ctx_.fArquivo.Linha("9999", {std::to_string(total)});
    ctx_.GaugeProgresso.Avanca();
    ctx_.ProcessaMensagens();
}

}  // namespace fiscalis
