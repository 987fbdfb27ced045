/*
 * Checks the SEF file verifier on small files built in memory. VerificaConteudo returns findings,
 * each with a line, record, field, severity and message, and ContaErros counts the errors among
 * them. Bom is written by hand; Monta closes the blocks and writes block 9 from a body, so a case
 * can change one field with Substitui and look for the finding it should cause. Later tests cover
 * grouping of repeated findings, reading a large file from disk in blocks, and the layout table's
 * agreement with the field counts.
 */
#include "sef/verificador.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pasta_temporaria.h"
#include "sef/leiaute.h"
#include "util/texto.h"

namespace fiscalis {
namespace {

// A small, correct LFPD 05 file.
std::string Bom() {
    return "|0000|LFPD|01012024|31012024|Concei\xE7\xE3o|11222333000181|PE|032141840|2611606|"
           "|||2000|0|20|Brasil|||||\r\n"
           "|0001|0|\r\n"
           "|0005|Fulano|900|52998224725|||||||||||\r\n"
           "|0030|1|5|9|2|1|1|1|1|1|9|0||0|0|1|1||\r\n"
           "|0100||||||||||||||||||\r\n"
           "|0990|6|\r\n"
           "|E001|1|\r\n"
           "|E990|2|\r\n"
           "|9001|0|\r\n"
           "|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0005|1|\r\n|9900|0030|1|\r\n"
           "|9900|0100|1|\r\n|9900|0990|1|\r\n|9900|E001|1|\r\n|9900|E990|1|\r\n"
           "|9900|9001|1|\r\n|9900|9900|12|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n"
           "|9990|15|\r\n"
           "|9999|23|\r\n";
}

TEST(Verificador, ArquivoBomPassa) {
    const auto problemas = VerificaConteudo(Bom());
    EXPECT_EQ(ContaErros(problemas), 0u);
    ASSERT_EQ(problemas.size(), 1u);  // its 0100 is empty
    EXPECT_EQ(problemas[0].gravidade, Gravidade::Aviso);
    EXPECT_EQ(problemas[0].registro, "0100");
}

TEST(Verificador, CadaDefeitoEApontado) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        std::size_t linha;
        const char* trecho;
    };
    const std::string bom = Bom();
    const Caso casos[] = {
        {"9900 errado", Substitui(bom, "|9900|0005|1|", "|9900|0005|2|"), 12, "9900 informa 2"},
        {"sem 9999", bom.substr(0, bom.size() - 10), 0, "9999 ausente"},
        {"campo a mais", Substitui(bom, "|0001|0|", "|0001|0||"), 2, "0001 com 2 campos"},
        {"só LF", Substitui(bom, "|0001|0|\r\n", "|0001|0|\n"), 2, "sem CR"},
        {"ç em UTF-8", Substitui(bom, "Concei\xE7\xE3o", "Concei\xC3\xA7\xC3\xA3o"), 1, "UTF-8"},
        {"0990 errado", Substitui(bom, "|0990|6|", "|0990|7|"), 6, "0990 informa 7"},
        {"E990 errado", Substitui(bom, "|E990|2|", "|E990|3|"), 8, "E990 informa 3"},
        {"9990 errado", Substitui(bom, "|9990|15|", "|9990|14|"), 22, "9990 informa 14"},
        {"9999 errado", Substitui(bom, "|9999|23|", "|9999|22|"), 23, "9999 informa 22"},
        {"registro desconhecido", Substitui(bom, "|E001|1|", "|E002|1|"), 7, "desconhecido"},
        {"sem barra", Substitui(bom, "|0001|0|", "0001|0|"), 2, "começar e terminar"},
        {"bloco errado", Substitui(Substitui(bom, "|E001|1|", "|C001|1|"), "|E990|2|", "|C990|2|"),
         7, "bloco C num arquivo de conteúdo 20"},
        {"bloco sem abertura", Substitui(bom, "|E001|1|\r\n", ""), 7,
         "começar com o registro E001"},
        {"sem o bloco do tipo",
         Substitui(Substitui(Substitui(Substitui(bom, "|E001|1|\r\n", ""), "|E990|2|\r\n", ""),
                             "|9900|E001|1|\r\n|9900|E990|1|\r\n", ""),
                   "|9900|9900|12|", "|9900|9900|10|"),
         0, "falta o bloco E"},
    };
    // A case passes if any finding has the expected line and contains the fragment. Other findings
    // from the same change, such as counts it leaves wrong, do not matter.
    for (const auto& c : casos) {
        const auto problemas = VerificaConteudo(c.conteudo);
        ASSERT_FALSE(problemas.empty()) << c.nome;
        bool achou = false;
        for (const auto& p : problemas)
            if (p.linha == c.linha && p.mensagem.find(c.trecho) != std::string::npos) achou = true;
        EXPECT_TRUE(achou) << c.nome << ": " << problemas[0].linha << " " << problemas[0].mensagem;
    }
}

TEST(Verificador, CadaCaractereDeControleDaLinha) {
    const auto problemas =
        VerificaConteudo(Substitui(Bom(), "|Fulano|", std::string("|Fu\tla\x1a\x7fno|")));
    std::vector<std::string> controles;
    for (const auto& p : problemas)
        if (p.linha == 3) controles.push_back(p.Texto());
    // Each control byte is its own finding, with its code and its column counted from 1: the tab
    // is byte 9, after "|0005|Fu", and the next two are bytes 12 and 13.
    EXPECT_EQ(controles,
              (std::vector<std::string>{"caractere de controle (código 9, coluna 9)",
                                        "caractere de controle (código 26, coluna 12)",
                                        "caractere de controle (código 127, coluna 13)"}));
}

// Closes blocks 0, C, E and H with their counts and adds block 9, so that a
// case can change a line without redoing the totals.
std::string Monta(const std::vector<std::string>& corpo) {
    std::vector<std::string> linhas;
    std::vector<std::string> ordem;
    std::map<std::string, int> contagem;
    // poe counts each record code, taken from the four characters after the opening bar, and keeps
    // the codes in first-seen order. The 9900 lines below are pushed directly, so they are not
    // among the codes counted.
    const auto poe = [&](const std::string& linha) {
        const auto codigo = linha.substr(1, 4);
        if (contagem[codigo]++ == 0) ordem.push_back(codigo);
        linhas.push_back(linha);
    };
    int noBloco = 0;
    for (std::size_t i = 0; i < corpo.size(); ++i) {
        poe(corpo[i]);
        ++noBloco;
        // A block ends where the next line's block letter, its second character, differs, or where
        // the body ends. 0000 has the letter '0', so it belongs to block 0. The closing line
        // counts the block's lines plus itself, so six lines give 7.
        if (i + 1 == corpo.size() || corpo[i + 1][1] != corpo[i][1]) {
            poe("|" + std::string(1, corpo[i][1]) + "990|" + std::to_string(noBloco + 1) + "|");
            noBloco = 0;
        }
    }
    poe("|9001|0|");
    // ordem now also holds 9001 and every closing X990 line, so one entry per kind plus the three
    // added kinds gives the 9900 count.
    const std::size_t tipos = ordem.size() + 3;  // and 9900, 9990, 9999
    for (const auto& c : ordem)
        linhas.push_back("|9900|" + c + "|" + std::to_string(contagem[c]) + "|");
    for (const char* c : {"9900", "9990", "9999"})
        linhas.push_back("|9900|" + std::string(c) + "|" +
                         (std::string(c) == "9900" ? std::to_string(tipos) : "1") + "|");
    // Block 9 holds 9001, the tipos lines of 9900, 9990 and 9999, which gives tipos + 3.
    linhas.push_back("|9990|" + std::to_string(tipos + 3) + "|");
    // Counts every line, this one included.
    linhas.push_back("|9999|" + std::to_string(linhas.size() + 1) + "|");
    std::string r;
    for (const auto& l : linhas) r += l + "\r\n";
    return r;
}

// Block 0 lines shared by the three files; the first 0150 has a CNPJ and the second a CPF. Lfpd05
// and Lfpd12 swap the 0030 line at index 2 for their own.
const std::vector<std::string> kBloco0 = {
    "|0001|0|",
    "|0005|Fulano|900|52998224725|||||||||||",
    "|0030|1|9|9|2|1|1|1|1|1|9|0||0|0|1|1||",
    "|0100|Ana|900||11144477735|PE-012345|50050050|Rua do Sol|145||Boa Vista|PE|2611606|||"
    "8134210000||ana@contab.com.br|",
    "|0150|0000001C|Cliente Um|01058|11222333000181|||PE|032141840||2611606|||",
    "|0150|0000002C|Maria|01058||52998224725||PE|||2611606|||",
};

std::vector<std::string> Com(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A small LFPD 01 (content 91) of November 2026: one invoice with one item.
std::vector<std::string> CorpoLfpd01() {
    // The 0000 line carries 91 where Bom's carries 20. C020 refers to participant 0000001C and
    // nature 005, and C300 to item 00000001; the 0150, 0400 and 0200 lines define these, and
    // several cases break one of these links.
    return Com(Com({"|0000|LFPD|01112026|30112026|Concei\xE7\xE3o Ltda|11222333000181|PE|"
                    "032141840|2611606||||2000|0|91|Brasil|||||"},
                   kBloco0),
               {"|0200|00000001|Arroz 5 kg|10||", "|0400|005|Venda|SP10|",
                "|0450|V0001|Entrega em domic\xEDlio|", "|C001|0|",
                "|C020|1|0|0000001C|55|00|001|123|26261111222333000181550010000001231000001235|"
                "|10112026|005|0|100,00|0,00|0,00|100,00|0,00|0,00|0,00|0,00|100,00|18,00|"
                "0,00|0,00||||",
                "|C300|1|00000001|UN|100,00|1,00|0,00|0,00|100,00||000|5102|100,00|18,00|"
                "18,00|0,00||0,00||||"});
}
std::string Lfpd01() {
    return Monta(CorpoLfpd01());
}

// A small LFPD 05 (content 20): a purchase and a day of a coupon register.
std::string Lfpd05() {
    // Uses its own 0030 line and leaves out the 0200 and 0450 lines. Block E holds an E020 with
    // its E025 under CFOP 1102, and an E060 followed by three E065 lines.
    return Monta(
        Com({"|0000|LFPD|01112026|30112026|Concei\xE7\xE3o Ltda|11222333000181|PE|032141840|"
             "2611606||||2000|0|20|Brasil|||||",
             kBloco0[0], kBloco0[1], "|0030|1|5|9|2|1|1|1|1|1|9|0||0|0|1|1||", kBloco0[3],
             kBloco0[4], kBloco0[5]},
            {"|0400|005|Venda|SP10|", "|E001|0|",
             "|E020|0|1|0000001C|55|00|1|555|26261111444777000161550010000005551000005554|05112026|"
             "08112026||EA10||1|200,00|0,00|200,00|24,00|0,00|||||||||||",
             "|E025|200,00|0,00|1102|200,00|12,00|24,00|0,00|0,00|||||||0||",
             "|E060|2D|1|BE0123|1|10|15112026|100|200|1000,00|2000,00|1000,00|10,00|5,00|0,00|0,00|"
             "985,00|600,00|108,00|100,00|85,00|200,00||",
             "|E065|5102|600,00|18,00|108,00||", "|E065|5405|200,00|0,00|0,00||",
             "|E065|5102|0,00|0,00|0,00||"}));
}

// A small LFPD 12 (content 21): the inventory of 31/12/2025.
std::string Lfpd12() {
    // The period is the single day 31/12/2025, which the H020 date must match. The second 0150 is
    // a participant 0000001E with the declarant's own CNPJ, which the H030 line refers to.
    return Monta(
        {"|0000|LFPD|31122025|31122025|Concei\xE7\xE3o Ltda|11222333000181|PE|"
         "032141840|2611606||||2000|0|21|Brasil|||||",
         kBloco0[0], kBloco0[1], "|0030|1|6|9|2|1|1|1|1|0|0|0||0|0|1|1|1|", kBloco0[3],
         "|0150|0000001E|Concei\xE7\xE3o Ltda|01058|11222333000181|||PE|032141840||"
         "2611606|||",
         "|0200|00000001|Arroz 5 kg|10||", "|H001|0|", "|H020|0|31122025|150,00|||||||||",
         "|H030|0|0000001E|00|1006|00000001|UN|10,0000|15,0000|150,00|||||||", "|H040|0|150,00|",
         "|H050|00|150,00|", "|H060|1006|150,00|"});
}

TEST(Verificador, OsTresTiposBonsPassamSemNada) {
    // These files must draw no finding at all, warnings included; each finding fails the test with
    // its line and text.
    for (const auto& arquivo : {Lfpd01(), Lfpd05(), Lfpd12()}) {
        const auto problemas = VerificaConteudo(arquivo);
        for (const auto& p : problemas) ADD_FAILURE() << p.linha << ": " << p.Texto();
    }
}

// One wrong field per case: the finding names the record, the field and the
// kind of fault, at the right level.
TEST(Verificador, CadaCampoErrado) {
    struct Caso {
        const char* nome;
        int tipo;  // 1, 5 or 12: the file the case changes
        // de must occur in the chosen file, and the first check below stops the test if it does
        // not.
        std::string de, para;
        const char* registro;
        // Fields are numbered with the record code as field 1, so in 0150 the name is field 3 and
        // in C020 the participant code is field 4.
        int campo;
        const char* trecho;
        Gravidade gravidade = Gravidade::Erro;
    };
    const std::string nomeLongo(101, 'x');
    // Some de texts carry trailing context to pick one line. The municipality and state
    // registration edits end in "\r\n|0150|0000002C" because the second 0150 line ends with the
    // same tail. Other cases insert a whole line, such as a second 0450 with the same code or an
    // 0400 that no document uses.
    const Caso casos[] = {
        {"texto longo", 1, "|Cliente Um|", "|" + nomeLongo + "|", "0150", 3, "mais de 100"},
        {"inteiro com letra", 1, "|Arroz 5 kg|10|", "|Arroz 5 kg|1A|", "0200", 4, "algarismos"},
        {"valor com ponto", 1, "|0|100,00|0,00|", "|0|100.00|0,00|", "C020", 14, "duas casas"},
        {"quantidade com 3 casas", 1, "|100,00|1,00|", "|100,00|1,000|", "C300", 6, "2 casas"},
        {"data curta", 1, "||10112026|005|", "||1011202|005|", "C020", 11, "ddmmaaaa"},
        {"data de 1899", 1, "||10112026|005|", "||30121899|005|", "C020", 11, "inexistente"},
        {"30 de fevereiro", 1, "||10112026|005|", "||30021899|005|", "C020", 11, "inexistente"},
        {"31 de fevereiro", 1, "||10112026|005|", "||31022024|005|", "C020", 11, "inexistente"},
        {"indicador de pagamento", 1, "|005|0|100,00|", "|005|3|100,00|", "C020", 13,
         "fora da lista (0,1,2)"},
        {"situação", 1, "|55|00|001|", "|55|09|001|", "C020", 6, "fora da tabela"},
        {"modelo", 1, "|0000001C|55|00|", "|0000001C|99|00|", "C020", 5, "fora da tabela"},
        {"código de lançamento", 5, "||EA10||", "||EA00||", "E020", 13, "lançamento"},
        {"CNPJ com dígito errado", 1, "|01058|11222333000181|", "|01058|11222333000182|", "0150", 5,
         "CNPJ com dígito"},
        {"CPF com dígito errado", 1, "|01058||52998224725|", "|01058||52998224726|", "0150", 6,
         "CPF com dígito"},
        {"CPF curto", 1, "|01058||52998224725|", "|01058||5299822472|", "0150", 6, "11 algarismos"},
        {"chave com dígito errado", 1, "1231000001235|", "1231000001236|", "C020", 9,
         "dígito verificador"},
        {"chave de outro número", 1, "|001|123|", "|001|124|", "C020", 9, "campo 8 (NUM_DOC)"},
        {"chave de outro modelo", 1, "|0000001C|55|00|", "|0000001C|01|00|", "C020", 9,
         "campo 5 (COD_MOD)"},
        {"município com dígito errado", 1, "||2611606|||\r\n|0150|0000002C",
         "||2611607|||\r\n|0150|0000002C", "0150", 11, "dígito verificador"},
        {"CFOP inexistente", 1, "|000|5102|", "|000|5999|", "C300", 12, "não existe"},
        {"CFOP de entrada numa saída", 1, "|000|5102|", "|000|1102|", "C300", 12,
         "CFOP de entrada num documento de saída"},
        {"CFOP de saída numa entrada", 5, "|0,00|1102|", "|0,00|5102|", "E025", 4,
         "CFOP de saída num documento de entrada"},
        {"IE de PE com dígito errado", 1, "|PE|032141840||2611606|||\r\n|0150|0000002C",
         "|PE|032141841||2611606|||\r\n|0150|0000002C", "0150", 9, "PE com dígito"},
        {"participante ausente", 1, "|0|0000001C|55|", "|0|0000009C|55|", "C020", 4,
         "sem registro 0150"},
        {"item ausente", 1, "|C300|1|00000001|", "|C300|1|00000009|", "C300", 3,
         "sem registro 0200"},
        {"natureza ausente", 1, "|10112026|005|", "|10112026|009|", "C020", 12,
         "sem registro 0400"},
        {"item no inventário ausente", 12, "|1006|00000001|UN|", "|1006|00000002|UN|", "H030", 6,
         "sem registro 0200"},
        {"código repetido", 1, "|0450|V0001|", "|0450|V0001|x|\r\n|0450|V0001|", "0450", 2,
         "repetido"},
        {"campo que deve ficar vazio", 1, "|0,00|0,00||||\r\n|C300", "|0,00|0,00|1|||\r\n|C300",
         "C020", 26, "vazio"},
        {"campo obrigatório vazio", 1, "|0|0000001C|55|", "|0||55|", "C020", 4, "obrigatório"},
        {"sem CNPJ nem CPF", 1, "|Concei\xE7\xE3o Ltda|11222333000181|PE|",
         "|Concei\xE7\xE3o Ltda||PE|", "0000", 6, "CNPJ (campo 6) ou CPF"},
        {"período de dois meses", 1, "|01112026|30112026|", "|01112026|31122026|", "0000", 4,
         "mais de um mês"},
        {"data fora do período", 1, "||10112026|005|", "||10122026|005|", "C020", 11,
         "fora do período", Gravidade::Aviso},
        {"natureza sem uso", 1, "|0400|005|Venda|SP10|",
         "|0400|005|Venda|SP10|\r\n|0400|006|x|SP10|", "0400", 2, "nenhum documento",
         Gravidade::Aviso},
        {"valor líquido da redução", 5, "|985,00|", "|990,00|", "E060", 17, "valor líquido"},
        {"linha tributada da redução", 5, "|E065|5102|600,00|", "|E065|5102|500,00|", "E065", 3,
         "base do E060"},
        {"linha de substituição da redução", 5, "|E065|5405|200,00|", "|E065|5405|150,00|", "E065",
         3, "substituição"},
        {"total do inventário", 12, "|H040|0|150,00|", "|H040|0|160,00|", "H040", 3, "H020"},
        {"soma dos itens do inventário", 12, "|15,0000|150,00|", "|15,0000|140,00|", "H040", 3,
         "soma dos itens", Gravidade::Aviso},
        {"data do inventário", 12, "|H020|0|31122025|", "|H020|0|30122025|", "H020", 3,
         "data do registro 0000"},
    };
    for (const auto& c : casos) {
        const std::string base = c.tipo == 1 ? Lfpd01() : c.tipo == 5 ? Lfpd05() : Lfpd12();
        ASSERT_NE(base.find(c.de), std::string::npos) << c.nome;
        // Lines added by a case are counted again.
        const auto problemas = VerificaConteudo(Substitui(base, c.de, c.para));
        bool achou = false;
        for (const auto& p : problemas)
            achou = achou ||
                    (p.registro == c.registro && p.campo == c.campo && p.gravidade == c.gravidade &&
                     p.mensagem.find(c.trecho) != std::string::npos);
        std::string todos;
        for (const auto& p : problemas)
            todos += "\n  " + std::to_string(p.linha) + ": " + p.Texto();
        EXPECT_TRUE(achou) << c.nome << todos;
    }
}

TEST(Verificador, VinteCincoDoE025EZeroZeroDoCancelamento) {
    // A cancelled line's "0000" is not a CFOP of the table, and is allowed.
    EXPECT_EQ(ContaErros(VerificaConteudo(Substitui(Lfpd05(), "|0,00|1102|", "|0,00|0000|"))), 0u);
}

TEST(Verificador, AchadosRepetidosSaoAgrupados) {
    std::string arquivo = Lfpd01();
    // 300 invoices of an unknown participant: 200 kept one by one, the rest counted.
    const std::string c020 =
        arquivo.substr(arquivo.find("|C020|"), arquivo.find("|C300|") - arquivo.find("|C020|"));
    std::string muitas;
    // Each copy points at 0000009C, which has no 0150 line.
    for (int i = 0; i < 300; ++i) muitas += Substitui(c020, "|0000001C|", "|0000009C|");
    // The C990 and block 9 counts are not redone, so the file also has count faults.
    arquivo = Substitui(arquivo, c020, muitas);
    const auto problemas = VerificaConteudo(arquivo);
    const auto grupos = AgrupaProblemas(problemas);
    const auto it = std::find_if(grupos.begin(), grupos.end(), [](const auto& g) {
        return g.descricao.find("COD_PART") != std::string::npos;
    });
    ASSERT_NE(it, grupos.end());
    EXPECT_EQ(it->quantidade, 300u);
    EXPECT_EQ(it->Texto().rfind("300 × registro C020, campo 4 (COD_PART): participante sem "
                                "registro 0150 — linhas ",
                                0),
              0u)
        << it->Texto();
    // The group text lists its lines only in part and ends with ", ...".
    EXPECT_NE(it->Texto().find(", ..."), std::string::npos);
    // Fewer than 300 findings come back, although 300 participant faults exist.
    EXPECT_LE(problemas.size(), 210u);
}

// The file is read in blocks: lines across a block's end, and a last line
// without its end, are read as from memory.
TEST(Verificador, ArquivoGrandeLidoEmBlocos) {
    const std::string item =
        "|C300|1|00000001|UN|100,00|1,00|0,00|0,00|100,00||000|5102|100,00|18,00|18,00|0,00||"
        "0,00||||";
    auto corpo = CorpoLfpd01();
    // Drops the body's one C300 line; 30000 copies take its place.
    corpo.pop_back();
    for (int i = 0; i < 30000; ++i)  // about 2.4 MB
        corpo.push_back(i == 20000 ? Substitui(item, "|5102|", "|5999|") : item);
    const std::string arquivo = Monta(corpo);
    teste::PastaTemporaria pasta;
    for (const bool semFimDeLinha : {false, true}) {
        // The second pass cuts the final CR LF, so the last line has no end.
        const std::string bytes = semFimDeLinha ? arquivo.substr(0, arquivo.size() - 2) : arquivo;
        teste::GravaArquivo(pasta / "grande.txt", bytes);
        const auto lidos = VerificaArquivo(pasta / "grande.txt");
        const auto naMemoria = VerificaConteudo(bytes);
        // Reading from disk in blocks must give the same findings, in the same order, with the
        // same lines and texts, as reading from memory.
        ASSERT_EQ(lidos.size(), naMemoria.size());
        for (std::size_t i = 0; i < lidos.size(); ++i) {
            EXPECT_EQ(lidos[i].linha, naMemoria[i].linha);
            EXPECT_EQ(lidos[i].Texto(), naMemoria[i].Texto());
        }
        std::vector<std::string> textos;
        for (const auto& p : lidos) textos.push_back(p.Texto());
        // The line without an end adds one error to the CFOP one.
        EXPECT_EQ(ContaErros(lidos), semFimDeLinha ? 2u : 1u) << ::testing::PrintToString(textos);
    }
}

// The layout and the counts of block 9 agree: every counted record has a layout.
TEST(Leiaute, CadaRegistroContadoTemLeiaute) {
    for (const auto& r : TodosOsRegistros()) {
        // Field numbers start at 2 because the record code is field 1, and each field needs a name
        // unless its form is Vazio.
        EXPECT_EQ(CamposDoRegistro(r.codigo), static_cast<int>(r.campos.size()));
        for (int i = 2; i <= static_cast<int>(r.campos.size()) + 1; ++i)
            EXPECT_TRUE(r.Campo(i).forma == Forma::Vazio || !r.Campo(i).nome.empty())
                << r.codigo << " " << i;
    }
    EXPECT_EQ(CamposDoRegistro("0000"), 19);
    EXPECT_EQ(CamposDoRegistro("E020"), 29);
    // An unknown record gives -1.
    EXPECT_EQ(CamposDoRegistro("X999"), -1);
}

}  // namespace
}  // namespace fiscalis
