// The run as a whole and block 0's opening records, against a real database.
#include "sef/geracao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "geracao_teste.h"
#include "sef/verificador.h"

namespace fiscalis {
namespace {

using teste::Campos;
using teste::LinhasDe;

// Returns the record code of each line, in file order.
std::vector<std::string> Codigos(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas) r.push_back(Campos(l)[0]);
    return r;
}

class Geracao : public ::testing::Test, public teste::GeracaoTeste {};

// For each kind of file the table gives block 0's codes in order, field 15 of 0000 (index 14 here)
// and the whole 0030 line. Only the inventory adds a 0150, for the declarant.
TEST_F(Geracao, BlocoZeroECodigosPorTipo) {
    InsereEmitente();
    struct Caso {
        TipoArquivo tipo;
        std::vector<std::string> bloco0;
        const char* conteudo;
        const char* linha0030;
    };
    const Caso casos[] = {
        {TipoArquivo::EDoc,
         {"0000", "0001", "0005", "0030", "0100", "0990"},
         "91",
         "|0030|1|9|9|2|1|1|1|1|1|9|0||0|0|1|1||"},
        {TipoArquivo::SEF,
         {"0000", "0001", "0005", "0030", "0100", "0990"},
         "20",
         "|0030|1|5|9|2|1|1|1|1|1|9|0||0|0|1|1||"},
        {TipoArquivo::Inventario,
         {"0000", "0001", "0005", "0030", "0100", "0150", "0990"},
         "21",
         "|0030|1|6|9|2|1|1|1|1|0|0|0||0|0|1|1|1|"},
    };
    for (const auto& c : casos) {
        const auto r = Gera(Base(c.tipo));
        ASSERT_TRUE(r.gerado) << r.erro;
        EXPECT_FALSE(r.ComProblemas());
        const auto linhas = Linhas();
        const auto codigos = Codigos(linhas);
        // Only the first bloco0.size() codes are compared. The file must hold at least that many
        // lines, or the iterator runs past end.
        EXPECT_EQ(std::vector<std::string>(codigos.begin(), codigos.begin() + c.bloco0.size()),
                  c.bloco0);
        const auto f0000 = Campos(LinhasDe(linhas, "0000").at(0));
        // Twenty fields, counting the record code at index 0.
        EXPECT_EQ(f0000.size(), 20u);
        EXPECT_EQ(f0000[14], c.conteudo);
        EXPECT_EQ(LinhasDe(linhas, "0030").at(0), c.linha0030);
        // 0990 counts block 0 including 0000 and itself: 6 lines for eDoc and SEF, 7 for the
        // inventory.
        EXPECT_EQ(LinhasDe(linhas, "0990").at(0), "|0990|" + std::to_string(c.bloco0.size()) + "|");
        EXPECT_TRUE(teste::SemErros(pasta / "saida.txt"));
    }
}

// A fresh GeracaoTeste per case, since each case needs its own declarant. The masked 14-digit CNPJ
// lands in field 6 (index 5), and the masked 11-digit CPF lands in field 19 (index 18).
TEST_F(Geracao, Registro0000EDeclaranteDoInventario) {
    struct Caso {
        const char* cnpj;
        const char* campo5;
        const char* campo18;
    };
    const Caso casos[] = {
        {"11.222.333/0001-81", "11222333000181", ""},
        {"529.982.247-25", "", "52998224725"},
    };
    for (const auto& c : casos) {
        teste::GeracaoTeste g;
        g.InsereEmitente(c.cnpj);
        auto p = g.Base(TipoArquivo::Inventario);
        p.cbxFinalidade = 1;
        ASSERT_TRUE(g.Gera(p).gerado);
        const auto linhas = g.Linhas();
        const auto f = Campos(LinhasDe(linhas, "0000").at(0));
        EXPECT_EQ(f[1], "LFPD");
        // Both dates of the period are the inventory date, not a month.
        EXPECT_EQ(f[2], "31122023");
        EXPECT_EQ(f[3], "31122023");  // the inventory date ends the file
        EXPECT_EQ(f[4], "Mercadinho Boa Vista Ltda");
        EXPECT_EQ(f[5], c.campo5);
        EXPECT_EQ(f[6], "PE");
        EXPECT_EQ(f[7], "032141840");
        EXPECT_EQ(f[8], "2611606");
        EXPECT_EQ(f[9], "123456");
        EXPECT_EQ(f[12], "2000");
        EXPECT_EQ(f[13], "1");
        EXPECT_EQ(f[15], "Brasil");
        EXPECT_EQ(f[16], "Boa Vista");
        EXPECT_EQ(f[18], c.campo18);
        // The declarant's 0150 uses code 0000001E and repeats its name, its CNPJ or CPF split and
        // its location from 0000.
        const auto d = Campos(LinhasDe(linhas, "0150").at(0));
        EXPECT_EQ(d, (std::vector<std::string>{"0150", "0000001E", "Mercadinho Boa Vista Ltda",
                                               "01058", c.campo5, c.campo18, "", "PE", "032141840",
                                               "", "2611606", "123456", ""}));
    }
}

// The declarant is written directly, with masks, padding and long values. The CEP loses its mask.
// "  Av." and "Norte  " are trimmed and joined. The district is cut to 20 characters, trailing
// space kept: "Jardim São Paulo de ". The phone is "081" + "9 9999-8888" as digits, 081999998888,
// cut to 10: 0819999988.
TEST_F(Geracao, Registro0005CortaEDeixaVazioOQueFalta) {
    banco.Executa(
        "insert into TB_CIDADE_SIS values (2611606, 'Recife', 'PE');"
        "insert into TB_EMITENTE (ID_EMITENTE, NOME, CNPJ, ID_CIDADE, END_CEP, END_TIPO, "
        "END_LOGRAD, END_NUMERO, END_BAIRRO, DDD_COMER, FONE_COMER, EMAIL_CONT) values (1, 'X', "
        "'11222333000181', 2611606, '50.050-000', '  Av.', 'Norte  ', 's/n', "
        "'Jardim São Paulo de Cima', '081', '9 9999-8888', 'a@b.c')");
    auto p = Base(TipoArquivo::SEF);
    // With no subscriber code the third field is left empty.
    p.cbxCod_Assinante.clear();
    ASSERT_TRUE(Gera(p).gerado);
    const auto f = Campos(LinhasDe(Linhas(), "0005").at(0));
    EXPECT_EQ(f, (std::vector<std::string>{"0005", "Fulano de Tal", "", "52998224725", "50050000",
                                           "Av. Norte", "s/n", "", "Jardim São Paulo de ", "", "",
                                           "0819999988", "", "a@b.c"}));
}

// With no SEF.INI, 0100 is its code and 17 empty fields, and the run's only problem begins with
// the accountant message.
TEST_F(Geracao, Registro0100VemDoSEFINI) {
    InsereEmitente();
    // Without an accountant the line is empty, and the run says so.
    std::filesystem::remove(pasta / "SEF.INI");
    auto r = Gera(Base(TipoArquivo::SEF));
    ASSERT_TRUE(r.gerado);
    EXPECT_EQ(LinhasDe(Linhas(), "0100").at(0), "|0100|" + std::string(17, '|'));
    ASSERT_EQ(r.problemas.size(), 1u);
    EXPECT_EQ(
        r.problemas[0].mensagem.rfind("Contabilista não informado: o registro 0100 sai vazio", 0),
        0u);
    // A city the ERP's table lacks leaves the municipality empty: said too.
    teste::GravaArquivo(pasta / "SEF.INI", "[CONTABILISTA]\r\nNome=Ana\r\nCidade=Atlântida\r\n");
    r = Gera(Base(TipoArquivo::SEF));
    ASSERT_EQ(r.problemas.size(), 1u);
    EXPECT_NE(r.problemas[0].mensagem.find("sem código de município"), std::string::npos);

    // \xE7 is ç in Windows-1252, so the key reads as Endereço. The expected line shows the CRC cut
    // to 10 characters ("PE-012345/") and the CPF, CEP and phone reduced to digits.
    teste::GravaArquivo(pasta / "SEF.INI",
                        "[CONTABILISTA]\r\nNome=Ana Contadora\r\nCPF=529.982.247-25\r\n"
                        "CNPJ=\r\nCRC=PE-012345/O-7\r\nEndere\xE7o=Rua C\r\nComplemento=Sala 1\r\n"
                        "Bairro=Derby\r\nNumero=10\r\nCEP=52010-000\r\nCidade=Recife\r\n"
                        "Estado=PE\r\nMunicipio=2611606\r\nFone=(81) 3333-4444\r\nFax=\r\n"
                        "Email=ana@contab.com\r\nCOD_ASS=900\r\n");
    ASSERT_TRUE(Gera(Base(TipoArquivo::SEF)).gerado);
    EXPECT_EQ(LinhasDe(Linhas(), "0100").at(0),
              "|0100|Ana Contadora|900||52998224725|PE-012345/|52010000|Rua C|10|Sala 1|Derby|PE|"
              "2611606|||8133334444||ana@contab.com|");
}

// An empty inventory: block H has only H001 and H990. 9900 lists 13 codes. 9990 counts 9001 + 13 +
// 9990 + 9999 = 16. 9999 counts all 25 lines.
TEST_F(Geracao, Bloco9ContaCadaTipoEOArquivo) {
    InsereEmitente();
    for (int vez = 0; vez < 2; ++vez) {  // a second run counts only its own lines
        const auto r = Gera(Base(TipoArquivo::Inventario));
        ASSERT_TRUE(r.gerado);
        const auto linhas = Linhas();
        // The last 16 lines are block 9. The file must hold at least that many.
        const std::vector<std::string> bloco9(linhas.end() - 16, linhas.end());
        EXPECT_EQ(bloco9, (std::vector<std::string>{
                              "|9001|0|", "|9900|0000|1|", "|9900|0001|1|", "|9900|0005|1|",
                              "|9900|0030|1|", "|9900|0100|1|", "|9900|0150|1|", "|9900|0990|1|",
                              "|9900|H001|1|", "|9900|H990|1|", "|9900|9001|1|", "|9900|9900|13|",
                              "|9900|9990|1|", "|9900|9999|1|", "|9990|16|", "|9999|25|"}));
        EXPECT_EQ(linhas.size(), 25u);
        // Equality on the second pass too shows the count restarts with each run.
        EXPECT_EQ(r.totalLinhas, static_cast<int>(linhas.size()));
    }
}

// A file without its declarant can never be sent: whatever the kind, no file,
// and what stood at the target stays.
TEST_F(Geracao, SemDeclaranteNaoHaArquivo) {
    // The empty view comes first, because the drop of the second case stays for the rest of the
    // test. Every kind is tried under each case.
    const struct {
        const char* caso;
        const char* sql;
        const char* mensagem;
    } casos[] = {
        {"visão vazia", "", "não tem nenhuma linha"},
        {"visão que falha", "drop view V_EMITENTE", "V_EMITENTE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        if (*c.sql) banco.Executa(c.sql);
        for (const auto tipo : {TipoArquivo::EDoc, TipoArquivo::SEF, TipoArquivo::Inventario}) {
            // The target is rewritten before each kind, so each attempt is checked against the
            // same earlier content.
            teste::GravaArquivo(pasta / "anterior.txt", "anterior");
            const auto r = Gera(Base(tipo), "anterior.txt");
            EXPECT_FALSE(r.gerado);
            EXPECT_NE(r.erro.find("A empresa declarante não foi encontrada"), std::string::npos)
                << r.erro;
            EXPECT_NE(r.erro.find(c.mensagem), std::string::npos) << r.erro;
            // The earlier file keeps its bytes. Exactly two entries in the folder means nothing
            // else, temporary or partial, was left.
            EXPECT_EQ(teste::LeArquivo(pasta / "anterior.txt"), "anterior");
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}),
                      2);  // and SEF.INI
        }
    }
}

// A second declarant with id 2. The expected name is the one InsereEmitente wrote.
TEST_F(Geracao, DoisDeclarantesUsaOPrimeiro) {
    InsereEmitente();
    banco.Executa(
        "insert into TB_EMITENTE (ID_EMITENTE, NOME, CNPJ, ID_CIDADE) values (2, 'Outra', "
        "'11444777000161', 2611606)");
    const auto r = Gera(Base(TipoArquivo::SEF));
    ASSERT_TRUE(r.gerado) << r.erro;
    EXPECT_EQ(Campos(LinhasDe(Linhas(), "0000").at(0))[4], "Mercadinho Boa Vista Ltda");
}

// The target is checked before the database is touched.
TEST_F(Geracao, PastaComoDestinoRecusadaAntesDoBanco) {
    // A folder stands at the target, and the database path points to a missing file. Getting "é
    // uma pasta" rather than a connection error shows the target was checked first.
    std::filesystem::create_directory(pasta / "pasta.txt");
    conexao.DefineParametro("Database", (pasta / "sumiu.fdb").string());
    const auto r = Gera(Base(TipoArquivo::SEF), "pasta.txt");
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("é uma pasta"), std::string::npos) << r.erro;
}

// Another process holds the file with its own embedded engine.
TEST_F(Geracao, BancoEmUsoPorOutroProcesso) {
    // The fixture releases the file. Then isql-fb, fed by sleep 3, holds it open in the background
    // for about three seconds, and the 700 ms wait lets it open the file before Gera tries.
    InsereEmitente();
    banco.Fecha();
    const std::string comando =
        "(sleep 3 | isql-fb -q -user SYSDBA '" + banco.Arquivo().string() + "') &";
    ASSERT_EQ(std::system(comando.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto r = Gera(Base(TipoArquivo::SEF));
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("em uso por outro programa"), std::string::npos) << r.erro;
    EXPECT_NE(r.erro.find("localhost:"), std::string::npos) << r.erro;
}

// The trade name carries a '|', a CR and an LF. The expected bytes show each turned into a space
// ("Pão Bolo  Café"), in Windows-1252.
TEST_F(Geracao, BytesDoArquivo) {
    banco.Executa(
        "insert into TB_CIDADE_SIS values (2611606, 'Recife', 'PE');"
        "insert into TB_EMITENTE (ID_EMITENTE, NOME, CNPJ, ID_CIDADE, NOME_FANTA) values (1, "
        "'Padaria São João', '11222333000181', 2611606, 'Pão|Bolo' || ascii_char(13) || "
        "ascii_char(10) || 'Café')");
    ASSERT_TRUE(Gera(Base(TipoArquivo::EDoc)).gerado);
    const std::string bytes = teste::LeArquivo(pasta / "saida.txt");
    EXPECT_EQ(bytes.rfind("|0000|LFPD|", 0), 0u);  // no byte-order mark
    EXPECT_NE(bytes.find("|Padaria S\xE3o Jo\xE3o|"), std::string::npos);
    EXPECT_NE(bytes.find("|P\xE3o Bolo  Caf\xE9|"), std::string::npos);  // the line holds
    // Every LF must follow a CR. The count of CRLFs equals the number of lines, so no bare LF or
    // stray break is left.
    std::size_t crlf = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            ASSERT_GT(i, 0u);
            ASSERT_EQ(bytes[i - 1], '\r');
            ++crlf;
        }
    EXPECT_EQ(crlf, Linhas().size());
    EXPECT_TRUE(teste::SemErros(pasta / "saida.txt"));
}

TEST_F(Geracao, PastaInexistenteNaoDeixaNada) {
    InsereEmitente();
    // Calls GeraArquivo directly on a path under a folder that does not exist.
    const auto r = GeraArquivo(conexao, Base(TipoArquivo::SEF), pasta / "nao" / "existe.txt");
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("existe.txt"), std::string::npos) << r.erro;
    // The missing folder is not created on the way.
    EXPECT_FALSE(std::filesystem::exists(pasta / "nao"));
}

TEST_F(Geracao, BancoInacessivelNaoGeraArquivo) {
    // The database path names a file that does not exist, so connecting fails before any output is
    // written.
    conexao.DefineParametro("Database", (pasta / "sumiu.fdb").string());
    const auto r = Gera(Base(TipoArquivo::EDoc));
    EXPECT_FALSE(r.gerado);
    EXPECT_NE(r.erro.find("Não foi possível conectar"), std::string::npos) << r.erro;
    EXPECT_FALSE(std::filesystem::exists(pasta / "saida.txt"));
}

TEST_F(Geracao, CancelarNaoDeixaArquivoEGuardaOAnterior) {
    InsereEmitente();
    // Returns true from its second call on, so the run is cancelled at the second progress point.
    struct Cancela : ObservadorProgresso {
        int pontos = 0;
        bool ProcessaMensagens() override { return ++pontos >= 2; }
    } cancela;
    teste::GravaArquivo(pasta / "saida.txt", "anterior");
    const auto r = GeraArquivo(conexao, Base(TipoArquivo::SEF), pasta / "saida.txt", &cancela);
    EXPECT_FALSE(r.gerado);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(teste::LeArquivo(pasta / "saida.txt"), "anterior");
    // Only the earlier saida.txt and SEF.INI remain, so a cancelled run leaves no partial file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pasta.Caminho()), {}),
              2);  // and SEF.INI
}

// With Base's inventory date, which the 0000 test shows as 31122023, indicators 2 and 3 are
// refused with kMensagemIndicadorInventario. Moving the date to 30/12/2023 lets all four run.
TEST_F(Geracao, IndicadorDoInventarioEm3112) {
    InsereEmitente();
    for (int indicador : {0, 1, 2, 3}) {
        auto p = Base(TipoArquivo::Inventario);
        p.cbxIndicadorDTInv = indicador;
        const auto r = Gera(p);
        EXPECT_EQ(r.gerado, indicador < 2) << indicador;
        if (!r.gerado) {
            EXPECT_EQ(r.erro, kMensagemIndicadorInventario);
        }
        p.dtpInicial = DataHora::DeData(2023, 12, 30);
        EXPECT_TRUE(Gera(p).gerado) << indicador;
    }
}

}  // namespace
}  // namespace fiscalis
