// Fills an ERP database (built by erp/criar-banco) with a coherent month of a
// retail business in Pernambuco: the declarant, participants, items and stock,
// purchase and sales invoices with their taxes and ISS services, manual
// invoices, coupons with discounts and cancellations, Z reductions with their
// totalizers, utility bills and transport documents. Deterministic for a seed;
// the size factor scales the month (100 gives 100 000 coupons and 10 000
// invoices).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "escritor.h"
#include "util/data.h"

namespace fiscalis::demo {
namespace {

// xoshiro256**: the same sequence for a seed on every platform.
class Sorteio {
  public:
    // Fills each of the four state words by adding a constant step to the seed and mixing it with
    // shifts and multiplies. The whole state therefore depends on every bit of the seed, and equal
    // seeds give equal sequences.
    explicit Sorteio(std::uint64_t semente) {
        for (auto& s : s_) {
            semente += 0x9E3779B97F4A7C15ULL;
            std::uint64_t z = semente;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            s = z ^ (z >> 31);
        }
    }
    // The result is taken from s_[1] before the state update, and each call advances all four
    // words.
    std::uint64_t Proximo() {
        const std::uint64_t r = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return r;
    }
    // From a to b, both included.
    long long Entre(long long a, long long b) {
        // Maps the 64-bit draw onto b - a + 1 values by remainder. For example, Entre(1, 6) is the
        // draw modulo 6, plus 1. b must not be below a.
        return a + static_cast<long long>(Proximo() % static_cast<std::uint64_t>(b - a + 1));
    }
    // Chance(300) is true for draws 1 to 300 out of 1 to 1000, about 30 % of the time.
    bool Chance(int porMil) { return Entre(1, 1000) <= porMil; }
    template <typename T>
    const T& Um(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(Entre(0, static_cast<long long>(v.size()) - 1))];
    }

  private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

// Amounts in cents; the database gets them as "123.45".
using Centavos = long long;
// Sign and magnitude are printed apart, so -5 gives -0.05 and 12345 gives 123.45.
std::string Dinheiro(Centavos c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", c < 0 ? "-" : "", std::llabs(c) / 100,
                  std::llabs(c) % 100);
    return buf;
}
// Quantities in thousandths.
std::string Quantidade(long long milesimos) {
    char buf[32];
    // For example, 1500 thousandths print as 1.500 and 20000 as 20.000.
    std::snprintf(buf, sizeof buf, "%lld.%03lld", milesimos / 1000, milesimos % 1000);
    return buf;
}
Centavos Produto(Centavos preco, long long milesimos) {
    // Rounds half up. A price of 899 cents times 1500 thousandths gives (1348500 + 500) / 1000 =
    // 1349 cents.
    return (preco * milesimos + 500) / 1000;
}
Centavos Percentual(Centavos base, int taxaCentesimos) {  // 1800 = 18%
    // Percentual(10000, 1800) = (18000000 + 5000) / 10000 = 1800 cents; the added 5000 rounds half
    // up.
    return (base * taxaCentesimos + 5000) / 10000;
}
std::string Taxa(int centesimos) {
    // Rates share the money format, so 1800 becomes 18.00 and 500 becomes 5.00.
    return Dinheiro(centesimos);
}
std::string N(long long v) {
    return std::to_string(v);
}

std::string DigitosVerificadores(const std::string& base, const std::vector<int>& pesos1,
                                 const std::vector<int>& pesos2) {
    // A mod-11 digit: the weighted sum times ten, taken modulo 11, with 10 mapped to 0.
    auto digito = [&](const std::string& d, const std::vector<int>& pesos) {
        int s = 0;
        for (std::size_t i = 0; i < pesos.size(); ++i) s += (d[i] - '0') * pesos[i];
        const int r = (s * 10) % 11;
        return r == 10 ? 0 : r;
    };
    std::string d = base;
    // The second digit is computed over the base plus the first digit, which is why pesos2 is one
    // weight longer than pesos1. A base of all zeros gets check digits 00.
    d += static_cast<char>('0' + digito(d, pesos1));
    d += static_cast<char>('0' + digito(d, pesos2));
    return d;
}
std::string NovoCPF(Sorteio& s) {
    std::string b;
    for (int i = 0; i < 9; ++i) b += static_cast<char>('0' + s.Entre(0, 9));
    const auto d =
        DigitosVerificadores(b, {10, 9, 8, 7, 6, 5, 4, 3, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    // Eleven digits split as 000.000.000-00.
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9);
}
// A Pernambuco state registration (e-Fisco: 7 digits and two check digits).
std::string IEPE(long long base) {
    char b[16];
    // Keeps only the last seven digits, zero-padded, so IEPE(5943) works on 0005943.
    std::snprintf(b, sizeof b, "%07lld", base % 10000000LL);
    const auto d = DigitosVerificadores(b, {8, 7, 6, 5, 4, 3, 2}, {9, 8, 7, 6, 5, 4, 3, 2});
    return d.substr(0, 7) + "-" + d.substr(7);
}
std::string NovoCNPJ(Sorteio& s) {
    std::string b;
    for (int i = 0; i < 8; ++i) b += static_cast<char>('0' + s.Entre(0, 9));
    // The four digits after the eight drawn ones are fixed, so only the first eight digits vary
    // between CNPJs.
    b += "0001";
    const auto d = DigitosVerificadores(b, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2},
                                        {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
           "-" + d.substr(12);
}

// An electronic document's access key: 44 digits, the last a check digit.
std::string Chave(int ano, int mes, const std::string& cnpj, const char* modelo, long long numero,
                  long long codigo) {
    char buf[64];
    // The key has 43 digits. These are a fixed prefix, a two-digit year and month, the 14-digit
    // cnpj, the model, series 001, the number cut to nine digits, a fixed 1 and the code cut to
    // eight digits. cnpj must therefore be 14 bare digits.
    std::snprintf(buf, sizeof buf, "26%02d%02d%s%s001%09lld1%08lld", ano % 100, mes, cnpj.c_str(),
                  modelo, numero % 1000000000LL, codigo % 100000000LL);
    std::string k = buf;
    int soma = 0, peso = 2;
    // Weights run 2 to 9 from the rightmost digit, then start again at 2.
    for (auto it = k.rbegin(); it != k.rend(); ++it) {
        soma += (*it - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    // Remainders 0 and 1 give 11 and 10, and both are written as check digit 0.
    return k + static_cast<char>('0' + (dv >= 10 ? 0 : dv));
}

struct Cidade {
    int id;
    const char* nome;
    const char* uf;
};
// Entries 0 to 9 are in PE and 10 to 15 outside it. Cadastros draws from these two ranges to place
// clients.
const std::vector<Cidade> kCidades = {
    {2611606, "Recife", "PE"},
    {2609600, "Olinda", "PE"},
    {2607901, "Jaboatão dos Guararapes", "PE"},
    {2610707, "Paulista", "PE"},
    {2604106, "Caruaru", "PE"},
    {2611101, "Petrolina", "PE"},
    {2602902, "Cabo de Santo Agostinho", "PE"},
    {2606804, "Igarassu", "PE"},
    {2607208, "Ipojuca", "PE"},
    {2613701, "São Lourenço da Mata", "PE"},
    {2704302, "Maceió", "AL"},
    {2507507, "João Pessoa", "PB"},
    {2927408, "Salvador", "BA"},
    {2304400, "Fortaleza", "CE"},
    {3550308, "São Paulo", "SP"},
    {3304557, "Rio de Janeiro", "RJ"},
};

struct ModeloProduto {
    const char* nome;
    const char* ncm;
    const char* unidade;
    Centavos preco;
    const char* totalizador;  // coupon totalizer: 01T1800, F1, I1, N1...
    int tipo;                 // item type of the inventory
};
// The totalizer decides an item's tax everywhere. A 'T' at index 2 with a rate in positions 3 and
// 4 means taxed at that rate, F1 gets CST 060 and the substitution CFOPs, and I1 and N1 get rate
// 0.
const std::vector<ModeloProduto> kProdutos = {
    {"Arroz tipo 1 5kg", "10063021", "UN", 2490, "01T1800", 0},
    {"Feijão carioca 1kg", "07133399", "UN", 899, "I1", 0},
    {"Açúcar cristal 2kg", "17019900", "UN", 849, "01T1800", 0},
    {"Café torrado e moído 500g", "09012100", "UN", 1790, "01T1800", 0},
    {"Leite integral UHT 1l", "04012010", "UN", 589, "I1", 0},
    {"Óleo de soja 900ml", "15079011", "UN", 799, "02T1200", 0},
    {"Macarrão espaguete 500g", "19021900", "UN", 479, "F1", 0},
    {"Farinha de mandioca 1kg", "11062000", "UN", 699, "I1", 0},
    {"Cuscuz de milho 500g", "11042300", "UN", 259, "I1", 0},
    {"Refrigerante cola 2l", "22021000", "UN", 949, "F1", 0},
    {"Cerveja lata 350ml", "22030000", "UN", 389, "F1", 0},
    {"Água mineral 1,5l", "22011000", "UN", 299, "F1", 0},
    {"Sabão em pó 1kg", "34022000", "UN", 1390, "01T1800", 0},
    {"Detergente líquido 500ml", "34022000", "UN", 289, "01T1800", 0},
    {"Papel higiênico 12 rolos", "48181000", "UN", 1990, "01T1800", 0},
    {"Carne bovina acém", "02013000", "KG", 3490, "03T0700", 0},
    {"Frango congelado", "02071200", "KG", 1290, "I1", 0},
    {"Banana prata", "08039000", "KG", 599, "I1", 0},
    {"Tomate", "07020000", "KG", 699, "I1", 0},
    {"Queijo coalho", "04069090", "KG", 4590, "01T1800", 0},
    {"Pão francês", "19059090", "KG", 1599, "N1", 0},
    {"Biscoito cream cracker 400g", "19053100", "UN", 529, "F1", 0},
    {"Margarina 500g", "15171000", "UN", 899, "01T1800", 0},
    {"Sacola plástica", "39232190", "UN", 10, "01T1800", 7},
    {"Bobina de papel para PDV", "48025610", "UN", 350, "01T1800", 7},
    {"Embalagem para revenda", "48191000", "UN", 120, "01T1800", 2},
    {"Carvão vegetal 3kg", "44029000", "UN", 1490, "01T1800", 99},
};
// Suffixes appended to product names; entry 0 keeps the plain name.
const char* kMarcas[] = {"", " Nordeste", " Bom Preço", " Sertão", " Capibaribe", " Premium"};

struct Item {
    std::string codigo;
    // Points into kProdutos, which outlives every Item.
    const ModeloProduto* modelo;
    Centavos preco;
    Centavos custo;
};

// Rows that must follow their parent's row (foreign keys): kept, then written.
class Depois {
  public:
    // Takes the values by value, so each queued row owns its strings until Grava.
    void operator()(Escritor::Insercao& insercao, std::vector<Valor> valores) {
        linhas_.emplace_back(&insercao, std::move(valores));
    }
    void Grava() {
        // Writes in queue order through the stored insertions, which must still exist. Callers
        // queue the children, write the parent row, then call Grava.
        for (auto& [insercao, valores] : linhas_) (*insercao)(valores);
        linhas_.clear();
    }

  private:
    std::vector<std::pair<Escritor::Insercao*, std::vector<Valor>>> linhas_;
};

struct Opcoes {
    std::string banco;
    std::uint64_t semente = 2026;
    double fator = 1;
    int ano = 2026, mes = 11;
};

class Gerador {
  public:
    // Members are built in declaration order: the options, the seeded generator, then the database
    // attachment.
    Gerador(const Opcoes& o) : o_(o), s_(o.semente), e_(o.banco) {}

    // The order matters. Cadastros and Estoque fill the clients and items the documents draw from.
    // Vendas records the invoices with notes that Cupons links to. Compras sets compras_ and
    // itensCompra_, which ContasEConhecimentos continues.
    void Gera() {
        Cadastros();
        Estoque();
        Vendas();
        Compras();
        ContasEConhecimentos();
        NotasManuais();
        Cupons();
        // Committed first, so the statistics pass sees every row.
        e_.Confirma();
        // The indexes were made on empty tables: their statistics would steer the
        // optimizer away from them.
        e_.Executa(
            "execute block as declare variable n varchar(63); begin for select "
            "trim(rdb$index_name) from rdb$indices where coalesce(rdb$system_flag, 0) = 0 into "
            ":n do execute statement 'set statistics index ' || :n; end");
        e_.Confirma();
    }

  private:
    int Escala(double base, int minimo = 1) {
        // Rounds base times fator to the nearest integer and raises it to at least minimo.
        // Escala(40, 10) gives 40 at fator 1, and at fator 0.1 it gives 4, raised to 10.
        return std::max(minimo, static_cast<int>(base * o_.fator + 0.5));
    }
    std::string Dia(int dia) const { return DataHora::DeData(o_.ano, o_.mes, dia).FormataISO(); }
    int DiasNoMes() const { return fiscalis::DiasNoMes(o_.ano, o_.mes); }
    // A uniformly drawn day of the configured month.
    int UmDia() { return static_cast<int>(s_.Entre(1, DiasNoMes())); }

    void Cadastros() {
        auto cidade = e_.Prepara("TB_CIDADE_SIS", {"ID_CIDADE", "NOME", "SIGLA_UF"});
        for (const auto& c : kCidades) cidade({N(c.id), c.nome, c.uf});
        e_.Prepara("TB_EMITENTE", {"ID_EMITENTE", "NOME", "CNPJ", "INSC_ESTAD", "INSC_MUNIC",
                                   "ID_CIDADE", "NOME_FANTA", "CONTATO", "END_CEP", "END_TIPO",
                                   "END_LOGRAD", "END_NUMERO", "END_COMPLE", "END_BAIRRO",
                                   "DDD_COMER", "FONE_COMER", "DDD_FAX", "FONE_FAX", "EMAIL_CONT"})(
            {"1", "Supermercado Boa Vista Ltda", "11.222.333/0001-81", "0321418-40", "012.345-6",
             "2611606", "Boa Vista Supermercado", "Maria José da Silva", "50050-000", "Rua",
             "da Aurora", "1200", "Loja A", "Boa Vista", "81", "3222-1100", "81", "3222-1199",
             "fiscal@boavista.com.br"});
        auto natureza = e_.Prepara("TB_NATUREZA", {"ID_NATUREZA", "DESCRICAO"});
        for (const auto& [id, nome] :
             std::vector<std::pair<int, const char*>>{{5, "Venda de mercadoria"},
                                                      {6, "Venda de mercadoria sujeita a ST"},
                                                      {12, "Compra para comercialização"},
                                                      {13, "Compra para uso e consumo"},
                                                      {20, "Prestação de serviço"},
                                                      {30, "Aquisição de energia elétrica"},
                                                      {31, "Aquisição de serviço de comunicação"},
                                                      {40, "Aquisição de serviço de transporte"},
                                                      {1234, "Remessa de vasilhame"}})
            natureza({N(id), nome});
        e_.Executa("insert into TB_TAXA_UF values ('PE', 1, 18)");
        e_.Executa("insert into TB_TAXA_UF values ('PE', 2, 12)");
        e_.Executa("insert into TB_TAXA_UF values ('PE', 3, 0)");

        static const std::vector<std::string> nomes = {
            "José",  "Maria",  "João",  "Ana",    "Antônio", "Francisca", "Severino", "Luzia",
            "Pedro", "Cícera", "Paulo", "Josefa", "Carlos",  "Rita",      "Raimundo", "Conceição"};
        static const std::vector<std::string> sobrenomes = {
            "Silva", "Santos",     "Oliveira",    "Souza",   "Lima",   "Pereira",    "Ferreira",
            "Alves", "Cavalcanti", "Albuquerque", "Barbosa", "Araújo", "Nascimento", "Melo"};
        static const std::vector<std::string> empresas = {"Restaurante", "Padaria",  "Lanchonete",
                                                          "Hotel",       "Escola",   "Clínica",
                                                          "Bar",         "Mercearia"};
        auto cliente =
            e_.Prepara("TB_CLIENTE", {"ID_CLIENTE", "NOME", "COD_PAIS", "IE", "IM", "ID_CIDADE",
                                      "CEP", "ENDERECO", "NUM", "COMPL", "BAIRRO", "FONE", "FAX"});
        auto pf = e_.Prepara("TB_CLI_PF", {"ID_CLIENTE", "CPF"});
        auto pj = e_.Prepara("TB_CLI_PJ", {"ID_CLIENTE", "CNPJ"});
        // Client 0 is the generic consumer. Vendas uses it for voided numbers, and NotasManuais
        // uses it for notes without a client.
        cliente({"0", "CONSUMIDOR", "1058", {}, {}, "2611606", {}, {}, {}, {}, {}, {}, {}});
        clientes_ = Escala(40, 10);
        for (int id = 1; id <= clientes_; ++id) {
            // About 30 % of clients are companies with a PE registration, a municipal number and a
            // CNPJ. The rest are people with ISENTO and a CPF.
            const bool empresa = s_.Chance(300);
            // Every ninth client is placed in a city outside PE (entries 10 to 15); the others are
            // placed in PE.
            const auto& c = id % 9 == 0 ? kCidades[static_cast<std::size_t>(s_.Entre(10, 15))]
                                        : kCidades[static_cast<std::size_t>(s_.Entre(0, 9))];
            const std::string nome =
                empresa ? s_.Um(empresas) + " " + s_.Um(sobrenomes) + " Ltda"
                        : s_.Um(nomes) + " " + s_.Um(sobrenomes) + " " + s_.Um(sobrenomes);
            cliente({N(id), nome, "1058", empresa ? IEPE(s_.Entre(1000000, 9999999)) : "ISENTO",
                     empresa ? N(s_.Entre(10000, 99999)) : "", N(c.id), "50000-000",
                     "Rua " + s_.Um(sobrenomes), N(s_.Entre(1, 2000)), "", "Centro",
                     "81" + N(s_.Entre(30000000, 39999999)), ""});
            (empresa ? pj : pf)({N(id), empresa ? NovoCNPJ(s_) : NovoCPF(s_)});
            // Indexed by client id minus one; Vendas reads it to pick interstate rates and CFOPs.
            interestadual_.push_back(std::string(c.uf) != "PE");
        }
        auto fornecedor =
            e_.Prepara("TB_FORNECEDOR",
                       {"ID_FORNEC", "NOME", "COD_PAIS", "CNPJ", "CPF", "IE", "IM", "ID_CIDADE",
                        "CEP", "ENDERECO", "NUM", "COMPL", "BAIRRO", "FONE", "FAX"});
        fornecedores_ = Escala(15, 8);
        static const std::vector<std::string> atacados = {
            "Distribuidora", "Atacadão",    "Comercial", "Indústria de Alimentos",
            "Laticínios",    "Frigorífico", "Bebidas"};
        for (int id = 1; id <= fornecedores_; ++id) {
            const auto& c = kCidades[static_cast<std::size_t>(s_.Entre(0, 15))];
            fornecedor({N(id),
                        s_.Um(atacados) + " " + s_.Um(sobrenomes) + " S/A",
                        "1058",
                        NovoCNPJ(s_),
                        {},
                        IEPE(s_.Entre(100000000, 999999999) / 100),
                        "",
                        N(c.id),
                        "54000-000",
                        "Av. " + s_.Um(sobrenomes),
                        N(s_.Entre(1, 5000)),
                        "",
                        "Distrito Industrial",
                        "81" + N(s_.Entre(30000000, 39999999)),
                        ""});
        }
        // Fixed suppliers of the utility and transport documents.
        fornecedor({N(9001),
                    "Companhia Energética de Pernambuco",
                    "1058",
                    "10.835.932/0001-08",
                    {},
                    IEPE(5943),
                    "",
                    "2611606",
                    "50050-902",
                    "Av. João de Barros",
                    "111",
                    "",
                    "Boa Vista",
                    "",
                    ""});
        fornecedor({N(9002),
                    "Telecomunicações do Nordeste S/A",
                    "1058",
                    "33.000.118/0001-79",
                    {},
                    IEPE(12345),
                    "",
                    "2611606",
                    "50030-000",
                    "Rua do Sol",
                    "10",
                    "",
                    "Santo Antônio",
                    "",
                    ""});
        fornecedor({N(9003),
                    "Transportes Rápido Agreste Ltda",
                    "1058",
                    "02.456.789/0001-15",
                    {},
                    IEPE(456789),
                    "",
                    "2604106",
                    "55000-000",
                    "BR 232",
                    "km 130",
                    "",
                    "Distrito Industrial",
                    "",
                    ""});
    }

    void Estoque() {
        auto estoque = e_.Prepara("TB_ESTOQUE", {"ID_ESTOQUE", "UNI_MEDIDA", "ID_CTI"});
        auto produto = e_.Prepara("TB_EST_PRODUTO", {"ID_IDENTIFICADOR", "DESCRICAO", "COD_NCM",
                                                     "COD_LST", "TIPO_ITEM", "PRC_CUSTO"});
        auto identificador = e_.Prepara("TB_EST_IDENTIFICADOR", {"ID_IDENTIFICADOR", "ID_ESTOQUE"});
        auto movimento = e_.Prepara("TB_EST_MOVIMENTO", {"ID_MOVIMENTO", "ID_IDENTIFICADOR",
                                                         "DT_MOVTO", "QTD", "PRC_CUSTO"});
        // At least 40 and at most 5000 items: fator 1 gives 60, while fator 100 would give 6000
        // and is capped.
        const int quantos = std::min(5000, Escala(60, 40));
        const std::string antes =
            DataHora::DeData(o_.ano - 1, 6, 1).FormataISO();  // stock before the inventory date
        for (int i = 0; i < quantos; ++i) {
            // Items cycle through the product list, and each full cycle takes the next brand
            // suffix. Names only repeat after six cycles.
            const auto& m = kProdutos[static_cast<std::size_t>(i) % kProdutos.size()];
            const auto marca = kMarcas[(static_cast<std::size_t>(i) / kProdutos.size()) % 6];
            // Some items carry their 13-digit barcode as code.
            const std::string codigo =
                i % 7 == 3 ? "789" + N(1000000000LL + i * 7919LL % 1000000000LL) : N(1001 + i);
            // The price lies within ±10 % of the model's price; for 2490 the offset is drawn from
            // -249 to 249.
            const Centavos preco = m.preco + s_.Entre(-m.preco / 10, m.preco / 10);
            // Cost is 62 % of the price, truncated, and it is used as the purchase unit price.
            const Centavos custo = preco * 62 / 100;
            // CTI is 2 for the 02T1200 totalizer, 1 for other taxed ones and 3 for the rest. For
            // F1, I1 and N1, index 2 is the string's terminator.
            const int cti = std::string(m.totalizador) == "02T1200" ? 2
                            : m.totalizador[2] == 'T'               ? 1
                                                                    : 3;
            estoque({N(i + 1), m.unidade, N(cti)});
            produto({codigo, std::string(m.nome) + marca, m.ncm, {}, N(m.tipo), Dinheiro(custo)});
            identificador({codigo, N(i + 1)});
            const long long inicial =
                std::string(m.unidade) == "KG" ? s_.Entre(20000, 300000) : s_.Entre(12, 600) * 1000;
            // A few items end the year without stock: the inventory leaves them out.
            movimento({N(++movimentos_), codigo, antes, Quantidade(i % 23 == 5 ? 0 : inicial),
                       Dinheiro(custo)});
            // itens_ keeps the codes, prices and costs in row order for all later draws.
            itens_.push_back({codigo, &m, preco, custo});
        }
        for (const auto& [codigo, nome, lst] : std::vector<std::array<const char*, 3>>{
                 {"SERV01", "Instalação de equipamento", "14.01"},
                 {"SERV02", "Entrega em domicílio", "16.02"}}) {
            // Services get NCM 00, item type 99 and zero cost, and get no TB_ESTOQUE or movement
            // row.
            produto({codigo, nome, "00", lst, "99", "0"});
            servicos_.push_back(codigo);
        }
    }

    // One sales invoice item with its taxes; returns its value.
    struct Totais {
        Centavos mercadoria = 0, bcIcms = 0, icms = 0, bcSt = 0, st = 0, iss = 0;
    };

    void Vendas() {
        Depois depois;
        auto nota =
            e_.Prepara("TB_NFVENDA", {"ID_NFVENDA", "ID_CLIENTE",     "ID_NATUREZA",  "ENT_SAI",
                                      "NF_MODELO",  "NF_SERIE",       "NF_NUMERO",    "DT_EMISSAO",
                                      "DT_SAIDA",   "STATUS",         "STATUS_NFE",   "CHV_NFE",
                                      "IND_PGTO",   "TIPO_FRETE",     "VLR_TOTAL",    "VLR_DESC",
                                      "VLR_FRETE",  "VLR_SEGURO",     "VLR_DESPESAS", "VLR_BC_ICMS",
                                      "VLR_ICMS",   "VLR_BC_ICMS_ST", "VLR_ICMS_ST",  "VLR_BC_IPI",
                                      "VLR_IPI",    "VLR_ISS"});
        auto item = e_.Prepara(
            "TB_NFV_ITEM",
            {"ID_NFVITEM",   "ID_NFVENDA",  "NUM_ITEM",  "ID_IDENTIFICADOR", "UNI_MEDIDA",
             "QTD",          "VLR_UNIT",    "VLR_TOTAL", "VLR_DESC",         "CST",
             "CFOP",         "VLR_BC_ICMS", "ALIQ_ICMS", "VLR_ICMS",         "VLR_BC_ICMS_ST",
             "ALIQ_ST_DEST", "VLR_ST",      "CST_IPI",   "ALIQ_IPI",         "VLR_BC_IPI",
             "VLR_IPI",      "CANCELADO"});
        auto iss = e_.Prepara("TB_NFV_ITEM_ISS",
                              {"ID_NFVITEM", "VLR_BC_ISS", "ALIQ_ISS", "VLR_ISS", "RET_IRRF"});
        auto obs = e_.Prepara("TB_NF_OBS",
                              {"ID_OBS", "ID_NFVENDA", "ID_NFCOMPRA", "COD_INF", "DESCRICAO"});
        // Fator 100 gives 7000 sales invoices, and there are never fewer than 12.
        vendas_ = Escala(70, 12);
        long long idItem = 0;
        for (int id = 1; id <= vendas_; ++id) {
            const int dia = UmDia();
            // About 2 % go to client 0; those become voided numbers (status X).
            const int cliente = s_.Chance(20) ? 0 : static_cast<int>(s_.Entre(1, clientes_));
            const bool fora = cliente > 0 && interestadual_[static_cast<std::size_t>(cliente - 1)];
            std::string status = "N", statusNfe = "100";
            if (cliente == 0)
                status = "X";  // a voided number
            else if (s_.Chance(25))
                status = "C";
            else if (s_.Chance(10))
                statusNfe = "302";
            // One to six goods items, plus one service item in 8 % of invoices.
            const int n = static_cast<int>(s_.Entre(1, 6));
            Totais t;
            const bool comServico = s_.Chance(80);
            // When comServico is set, k runs one past n, and that last k writes the service line.
            for (int k = 1; k <= n + (comServico ? 1 : 0); ++k) {
                ++idItem;
                if (k > n) {  // an ISS service
                    const Centavos valor = s_.Entre(5000, 40000);
                    depois(item, {N(idItem),
                                  N(id),
                                  N(k),
                                  s_.Um(servicos_),
                                  "UN",
                                  "1.000",
                                  Dinheiro(valor),
                                  Dinheiro(valor),
                                  "0",
                                  "041",
                                  "5933",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "0",
                                  "53",
                                  "0",
                                  "0",
                                  "0",
                                  "N"});
                    // ISS is 5 %, so a 10000-cent service pays 500. IRRF is withheld at 1.5 % on
                    // 30 % of services.
                    const Centavos imposto = Percentual(valor, 500);
                    depois(iss, {N(idItem), Dinheiro(valor), "5", Dinheiro(imposto),
                                 s_.Chance(300) ? Dinheiro(Percentual(valor, 150)) : "0"});
                    t.mercadoria += valor;
                    t.iss += imposto;
                    continue;
                }
                const Item& it = s_.Um(itens_);
                const long long qtd = std::string(it.modelo->unidade) == "KG"
                                          ? s_.Entre(500, 20000)
                                          : s_.Entre(1, 48) * 1000;
                const Centavos total = Produto(it.preco, qtd);
                const std::string tot = it.modelo->totalizador;
                const bool st = tot == "F1";
                const int taxa =
                    tot.size() == 7 && tot[2] == 'T' ? std::stoi(tot.substr(3, 2)) * 100 : 0;
                // Out-of-state buyers pay 12 % on any taxed item; untaxed items stay at 0.
                const int aliquota = fora && taxa ? 1200 : taxa;
                const Centavos icms = Percentual(total, aliquota);
                // CFOP by substitution and destination: 5102 or 6102 for plain items, 5405 or 6403
                // with substitution.
                const std::string cfop = st ? (fora ? "6403" : "5405") : (fora ? "6102" : "5102");
                depois(item, {N(idItem),
                              N(id),
                              N(k),
                              it.codigo,
                              it.modelo->unidade,
                              Quantidade(qtd),
                              Dinheiro(it.preco),
                              Dinheiro(total),
                              "0",
                              st ? "060" : (aliquota ? "000" : "040"),
                              cfop,
                              Dinheiro(aliquota ? total : 0),
                              Taxa(aliquota),
                              Dinheiro(icms),
                              "0",
                              "0",
                              "0",
                              "53",
                              "0",
                              "0",
                              "0",
                              s_.Chance(10) ? "S" : "N"});
                t.mercadoria += total;
                t.bcIcms += aliquota ? total : 0;
                t.icms += icms;
            }
            // Freight is charged on 15 % of invoices. A discount of 2 % of the invoice total is
            // given on 20 %.
            const Centavos frete = s_.Chance(150) ? s_.Entre(1000, 8000) : 0;
            const Centavos desconto = s_.Chance(200) ? t.mercadoria / 50 : 0;
            // Freight type is 9 when there is no freight, otherwise 0 or 1 with equal odds.
            const std::string tipoFrete = frete ? (s_.Chance(500) ? "0" : "1") : "9";
            // The invoice row is written before depois.Grava, so its items and ISS rows find their
            // parent. All item draws happen before this row's draws, which fixes the sequence for
            // a seed.
            nota({N(id), N(cliente), N(comServico ? 20 : 5), "1", "55", "1", N(100000 + id),
                  Dia(dia),
                  // Every invoice has its exit date: one without is a problem of the run.
                  s_.Chance(850) ? Valor(Dia(dia)) : Valor(Dia(dia)), status, statusNfe,
                  Chave(o_.ano, o_.mes, "11222333000181", "55", 100000 + id, s_.Entre(0, 99999999)),
                  N(s_.Entre(0, 2)), tipoFrete, Dinheiro(t.mercadoria), Dinheiro(desconto),
                  Dinheiro(frete), "0", "0", Dinheiro(t.bcIcms), Dinheiro(t.icms), "0", "0", "0",
                  "0", Dinheiro(t.iss)});
            depois.Grava();
            // 25 % of invoices get one to three notes and are remembered in vendasComObs_ for the
            // coupon links.
            if (s_.Chance(250)) {
                vendasComObs_.push_back(id);
                const int notas = static_cast<int>(s_.Entre(1, 3));
                for (int k = 0; k < notas; ++k) {
                    // A code names one text: a note's own number. The draw
                    // stays, so the rest of the data is what it always was.
                    s_.Entre(1, 40);
                    obs({N(++obs_),
                         N(id),
                         {},
                         N(obs_),
                         k == 0 && s_.Chance(200)
                             ? "X"  // a one-letter note
                             : "Pedido " + N(s_.Entre(1000, 9999)) +
                                   " | entrega conforme combinado com o cliente"});
                }
            }
        }
    }

    void Compras() {
        Depois depois;
        auto nota = e_.Prepara("TB_NFCOMPRA",
                               {"ID_NFCOMPRA", "ID_FORNEC", "ID_NATUREZA", "NF_MODELO", "NF_SERIE",
                                "NF_NUMERO", "DT_EMISSAO", "DT_ENTRADA", "STATUS", "STATUS_NFE",
                                "CHV_NFE", "IND_PGTO", "TIPO_FRETE", "VLR_TOTAL", "VLR_FRETE",
                                "VLR_BC_ICMS", "VLR_ICMS", "VLR_BC_ICMS_ST", "VLR_ICMS_ST"});
        auto item = e_.Prepara("TB_NFC_ITEM", {"ID_NFCITEM", "ID_NFCOMPRA", "NUM_ITEM",
                                               "ID_IDENTIFICADOR", "UNI_MEDIDA", "QTD", "VLR_UNIT",
                                               "VLR_TOTAL", "CST", "CFOP", "CST_IPI", "ALIQ_IPI"});
        auto icms =
            e_.Prepara("TB_NFC_ITEM_ICMS", {"ID_NFCITEM", "VLR_BC_ICMS", "ALIQ_ICMS", "VLR_ICMS"});
        auto st = e_.Prepara("TB_NFC_ITEM_ST", {"ID_NFCITEM", "VLR_BC_ST", "ALIQ_ST", "VLR_ST"});
        auto movimento = e_.Prepara("TB_EST_MOVIMENTO", {"ID_MOVIMENTO", "ID_IDENTIFICADOR",
                                                         "DT_MOVTO", "QTD", "PRC_CUSTO"});
        auto obs = e_.Prepara("TB_NF_OBS",
                              {"ID_OBS", "ID_NFVENDA", "ID_NFCOMPRA", "COD_INF", "DESCRICAO"});
        compras_ = Escala(30, 6);
        for (int id = 1; id <= compras_; ++id) {
            const int dia = UmDia();
            const int fornecedor = static_cast<int>(s_.Entre(1, fornecedores_));
            // Every third supplier counts as out of state.
            const bool fora = fornecedor % 3 == 0;
            const int n = static_cast<int>(s_.Entre(2, 10));
            Centavos total = 0, bc = 0, imposto = 0, bcSt = 0, valorSt = 0;
            for (int k = 1; k <= n; ++k) {
                const long long idItem = ++itensCompra_;
                const Item& it = s_.Um(itens_);
                // Quantity is 6 to 120 whole units, even for KG items.
                const long long qtd = s_.Entre(6, 120) * 1000;
                const Centavos valor = Produto(it.custo, qtd);
                const bool comSt = std::string(it.modelo->totalizador) == "F1";
                depois(item,
                       {N(idItem), N(id), N(k), it.codigo, it.modelo->unidade, Quantidade(qtd),
                        Dinheiro(it.custo), Dinheiro(valor), comSt ? "060" : "000",
                        comSt ? (fora ? "2403" : "1403") : (fora ? "2102" : "1102"), "49", "0"});
                // ICMS is 0 on substitution items, 12 % when out of state and 18 % otherwise.
                const int aliquota = comSt ? 0 : (fora ? 1200 : 1800);
                depois(icms, {N(idItem), Dinheiro(aliquota ? valor : 0), Taxa(aliquota),
                              Dinheiro(Percentual(valor, aliquota))});
                if (comSt) {
                    // The ST base is the value plus 40 %, truncated. For 10000 cents the base is
                    // 14000, and ST is 2520 - 1200 = 1320.
                    const Centavos base = valor * 14 / 10;
                    depois(st, {N(idItem), Dinheiro(base), "18",
                                Dinheiro(Percentual(base, 1800) - Percentual(valor, 1200))});
                    bcSt += base;
                    valorSt += Percentual(base, 1800) - Percentual(valor, 1200);
                }
                // Written at once rather than deferred; the movement row carries the item code and
                // date but no invoice id.
                movimento(
                    {N(++movimentos_), it.codigo, Dia(dia), Quantidade(qtd), Dinheiro(it.custo)});
                total += valor;
                bc += aliquota ? valor : 0;
                imposto += Percentual(valor, aliquota);
            }
            const long long numero = s_.Entre(1000, 999999);
            // Issued two days before entry, but never before day 1. 2 % of purchases get STATUS S.
            nota({N(id), N(fornecedor), "12", "55", "1", N(numero), Dia(std::max(1, dia - 2)),
                  Dia(dia), s_.Chance(20) ? "S" : "N", "100",
                  Chave(o_.ano, o_.mes, N(s_.Entre(10000000000000LL, 99999999999999LL)), "55",
                        numero, s_.Entre(0, 99999999)),
                  "1", "1", Dinheiro(total), "0", Dinheiro(bc), Dinheiro(imposto), Dinheiro(bcSt),
                  Dinheiro(valorSt)});
            depois.Grava();
            // 20 % of purchases get a fixed note with code 7.
            if (s_.Chance(200))
                obs({N(++obs_),
                     {},
                     N(id),
                     "7",
                     "Mercadoria conferida no recebimento, sem avarias"});
        }
    }

    void ContasEConhecimentos() {
        Depois depois;
        auto nota =
            e_.Prepara("TB_NFCOMPRA", {"ID_NFCOMPRA", "ID_FORNEC", "ID_NATUREZA", "NF_MODELO",
                                       "NF_SERIE", "NF_NUMERO", "DT_EMISSAO", "DT_ENTRADA",
                                       "STATUS", "NFE_ORIGEM", "ID_FMAPGTO", "VLR_TOTAL"});
        auto item = e_.Prepara("TB_NFC_ITEM", {"ID_NFCITEM", "ID_NFCOMPRA", "NUM_ITEM",
                                               "ID_IDENTIFICADOR", "VLR_TOTAL", "CFOP"});
        auto icms =
            e_.Prepara("TB_NFC_ITEM_ICMS", {"ID_NFCITEM", "VLR_BC_ICMS", "ALIQ_ICMS", "VLR_ICMS"});
        struct Conta {
            int fornecedor, natureza;
            const char* modelo;
            const char* status;
            std::vector<std::pair<const char*, Centavos>> cfops;
        };
        // Each entry is one bill: supplier, nature, model, status and its items as CFOP and value
        // pairs in cents.
        const std::vector<Conta> contas = {
            {9001, 30, "06", "N", {{"1253", 1850000}, {"1252", 120000}}},
            {9001, 30, "06", "C", {{"1253", 990000}}},
            {9002, 31, "22", "N", {{"1303", 45000}}},
            {9002, 31, "21", "X", {{"1303", 32000}}},
            {9002, 31, "22", "N", {}},  // a bill without items
            {9003, 40, "57", "N", {{"1352", 78000}, {"2352", 31000}}},
            {9003, 40, "08", "N", {{"1352", 15000}}},
        };
        // At fator 100 the seven bills are repeated 100 times.
        int vezes = std::max(1, Escala(1));
        // Ids continue after the last purchase. Item ids share itensCompra_ with Compras, so keys
        // in TB_NFCOMPRA and TB_NFC_ITEM do not repeat.
        long long id = compras_;
        for (int v = 0; v < vezes; ++v)
            for (const auto& c : contas) {
                ++id;
                Centavos total = 0;
                int k = 0;
                for (const auto& [cfop, valor] : c.cfops) {
                    const long long idItem = ++itensCompra_;
                    // Two tax classes on the transport bills, through their items.
                    const std::string codigo =
                        itens_[static_cast<std::size_t>(k) % itens_.size()].codigo;
                    depois(item, {N(idItem), N(id), N(++k), codigo, Dinheiro(valor), cfop});
                    depois(icms,
                           {N(idItem), Dinheiro(valor), "18", Dinheiro(Percentual(valor, 1800))});
                    total += valor;
                }
                const int dia = UmDia();
                nota({N(id), N(c.fornecedor), N(c.natureza), c.modelo, "1", N(5000 + id),
                      Dia(std::max(1, dia - 3)), Dia(dia), c.status,
                      std::string(c.modelo) == "57"
                          ? Valor(Chave(o_.ano, o_.mes, "02456789000115", "57", 5000 + id, id))
                          : Valor(),
                      "1", Dinheiro(total)});
                depois.Grava();
            }
    }

    void NotasManuais() {
        auto nota = e_.Prepara("TB_NFMANUAL", {"ID_NFMANUAL", "ID_CLIENTE", "NF_MODELO", "NF_SERIE",
                                               "NF_NUMERO", "DT_EMISSAO", "SITUACAO"});
        auto item = e_.Prepara("TB_NFMANUAL_ITEM",
                               {"ID_NFMITEM", "ID_NFMANUAL", "ID_IDENTIFICADOR", "QTD_ITEM",
                                "VLR_TOTAL", "VLR_DESC", "VLR_FRETE", "VLR_SEGURO", "VLR_OUTRAS",
                                "VLR_BASEICM", "ALIQ_ICM", "VLR_ICM", "CST", "CFOP"});
        const int quantas = Escala(20, 6);
        std::vector<int> dias;
        for (int i = 0; i < quantas; ++i) dias.push_back(UmDia());
        // Sorted so that note ids and numbers ascend with the issue date.
        std::sort(dias.begin(), dias.end());
        long long idItem = 0;
        for (int id = 1; id <= quantas; ++id) {
            const int cliente = s_.Chance(300) ? 0 : static_cast<int>(s_.Entre(1, clientes_));
            // Every fifth note is series D2, and 8 % are written with SITUACAO 02. Each note row
            // is written before its items, so no deferral is needed.
            nota({N(id), N(cliente), "02", id % 5 == 0 ? "D2" : "D1", N(2000 + id),
                  Dia(dias[static_cast<std::size_t>(id - 1)]), s_.Chance(80) ? "02" : "00"});
            const int n = static_cast<int>(s_.Entre(0, 4));  // some notes have no items
            for (int k = 0; k < n; ++k) {
                const Item& it = s_.Um(itens_);
                const long long qtd = s_.Entre(1, 10) * 1000;
                // About 5 % of items get a zero total.
                const Centavos total = s_.Chance(50) ? 0 : Produto(it.preco, qtd);
                const std::string tot = it.modelo->totalizador;
                const int taxa =
                    tot[0] == '0' && tot[2] == 'T' ? std::stoi(tot.substr(3, 2)) * 100 : 0;
                const Centavos icms = s_.Chance(30) ? -100 : Percentual(total, taxa);
                // CFOP 5405 marks the second item of each note, whatever its product.
                item({N(++idItem), N(id), it.codigo, Quantidade(qtd), Dinheiro(total),
                      Dinheiro(s_.Chance(150) ? total / 20 : 0), "0", "0", "0",
                      Dinheiro(taxa ? total : 0), Taxa(taxa), Dinheiro(icms), taxa ? "000" : "040",
                      k == 1 ? "5405" : "5102"});
            }
        }
    }

    void Cupons() {
        Depois depois;
        auto ifs = e_.Prepara("TB_IFS", {"ID_IFS", "FABRICACAO", "CAIXA"});
        auto reducao = e_.Prepara(
            "TB_REDUCAOZ", {"ID_CONTADZ", "ID_IFS", "DT_MOVTO", "CRO", "CRZ", "COO_INICIAL",
                            "COO_FINAL", "VLR_TOTAL_INI", "VLR_TOTAL_FIM", "VLR_TOTAL_BRUTO"});
        auto totalizador =
            e_.Prepara("TB_REDUCAOZ_TOTALP", {"ID_CONTADZ", "COD_TOTALP", "VLR_PARCIAL"});
        auto cupom = e_.Prepara("TB_CUPOM", {"ID_CUPOM", "ID_IFS", "COO", "DT_CUPOM", "IND_CANCEL",
                                             "CPF", "CNPJ", "VLR_TOTAL", "VLR_DESC", "VLR_ACRES"});
        auto item =
            e_.Prepara("TB_CUPOM_ITEM", {"ID_ITEMCUP", "ID_CUPOM", "NUM_ITEM", "ID_IDENTIF",
                                         "UNI_MEDIDA", "VLR_UNIT", "QTD_ITEM", "CST", "CFOP",
                                         "ALI_ICM", "VLR_ICM", "COD_TOTALP", "ITEM_CANCEL"});
        auto desconto = e_.Prepara("TB_CUPOM_ITEM_DESC", {"ID_ITEMCUP", "VLR_DESC"});
        auto vinculo = e_.Prepara("TB_CUPOM_NFVENDA", {"ID_CUPOM", "ID_NFVENDA"});

        // Between 2 and 40 registers. At fator 1, 0.2 rounds to 0 and is raised to 2; fator 100
        // gives 20.
        const int caixas = std::min(40, std::max(2, Escala(0.2)));
        const long long total = Escala(1000, 50);
        // Coupons per register per day, rounded up. At fator 1, 1000 coupons over 2 registers and
        // 30 days gives 17 a day.
        const long long porCaixaDia = (total + caixas * DiasNoMes() - 1) / (caixas * DiasNoMes());
        long long idCupom = 0, idItem = 0, idReducao = 0;
        // Registers are filled in order. With 17 a day in a 30-day month, register 1 takes 510
        // coupons and register 2 the remaining 490, with 14 on its last day.
        for (int c = 1; c <= caixas; ++c) {
            ifs({N(c), "BE0910" + N(100000000000000LL + c * 7771LL), N(c)});
            // Each register starts from its own drawn coupon counter, reduction counter and grand
            // total.
            long long coo = s_.Entre(1000, 50000), crz = s_.Entre(100, 900);
            Centavos gt = s_.Entre(10000000, 90000000);
            for (int dia = 1; dia <= DiasNoMes(); ++dia) {
                // Once the total is reached, the remaining days and registers get no coupons and
                // no reductions.
                if (idCupom >= total) break;
                // std::map keeps the totalizer codes sorted, so their rows are written in code
                // order.
                std::map<std::string, Centavos> totais;
                Centavos bruto = 0;
                const long long cooInicial = coo + 1;
                for (long long k = 0; k < porCaixaDia && idCupom < total; ++k) {
                    const long long id = ++idCupom;
                    ++coo;
                    const bool cancelado = s_.Chance(10);
                    const int n = static_cast<int>(s_.Entre(1, 8));
                    Centavos soma = 0, cancelados = 0;
                    struct Linha {
                        long long id;
                        Centavos valor;
                        std::string tot;
                        bool cancel;
                    };
                    std::vector<Linha> linhas;
                    for (int k2 = 1; k2 <= n; ++k2) {
                        // 1.5 % of lines are services, with totalizer 01S0500 and a drawn price of
                        // 10 to 50 reais.
                        const bool servico = s_.Chance(15);
                        const Item* it = servico ? nullptr : &s_.Um(itens_);
                        const long long qtd = it && std::string(it->modelo->unidade) == "KG"
                                                  ? s_.Entre(200, 3000)
                                                  : s_.Entre(1, 6) * 1000;
                        const Centavos preco = it ? it->preco : s_.Entre(1000, 5000);
                        const Centavos valor = Produto(preco, qtd);
                        const std::string tot = servico ? "01S0500" : it->modelo->totalizador;
                        // The rate comes from a T or S at index 2: 01S0500 gives 500 and 02T1200
                        // gives 1200.
                        const int taxa =
                            tot[2] == 'T' || tot[2] == 'S' ? std::stoi(tot.substr(3, 2)) * 100 : 0;
                        // A coupon keeps at least its first item: its total is never zero.
                        const bool cancelItem = k2 > 1 && s_.Chance(20);
                        depois(item,
                               {N(++idItem), N(id), N(k2), servico ? s_.Um(servicos_) : it->codigo,
                                it ? it->modelo->unidade : "UN", Dinheiro(preco), Quantidade(qtd),
                                tot == "F1" ? "060" : (tot[2] == 'T' ? "000" : "040"),
                                servico ? "5933" : "5102", Taxa(taxa),
                                Dinheiro(Percentual(valor, taxa)), tot, cancelItem ? "S" : "N"});
                        // A ten-percent item discount is given on about 6 % of the items that are
                        // not cancelled.
                        if (!cancelItem && s_.Chance(60))
                            depois(desconto, {N(idItem), Dinheiro(valor / 10)});
                        linhas.push_back({idItem, valor, tot, cancelItem});
                        (cancelItem ? cancelados : soma) += valor;
                    }
                    // A coupon discount of 5 % of the live items is given on 8 % of coupons.
                    // Otherwise, 1 % of coupons get a 2 % surcharge.
                    const Centavos desc = s_.Chance(80) ? soma / 20 : 0;
                    const Centavos acres = !desc && s_.Chance(10) ? soma / 50 : 0;
                    const Centavos liquido = soma - desc + acres;
                    std::string cpf, cnpj;
                    // A buyer CPF goes on 10 % of coupons, and a CNPJ on 1 % of the rest.
                    if (s_.Chance(100))
                        cpf = NovoCPF(s_);
                    else if (s_.Chance(10))
                        cnpj = NovoCNPJ(s_);
                    // VLR_TOTAL is net: soma - desc + acres, where soma leaves out cancelled
                    // items.
                    cupom({N(id), N(c), N(coo), Dia(dia), cancelado ? "S" : "N", cpf, cnpj,
                           Dinheiro(liquido), Dinheiro(desc), Dinheiro(acres)});
                    // Items and discounts wait for the coupon row, then follow it.
                    depois.Grava();
                    // Coupons that a sales invoice with notes refers to.
                    if (!vendasComObs_.empty() && s_.Chance(8))
                        vinculo({N(id), N(s_.Um(vendasComObs_))});
                    // The gross sale counts every item of every coupon, cancelled or not.
                    bruto += soma + cancelados;
                    if (cancelado) {
                        // A cancelled coupon's live items all go to Can-T, and to no other
                        // totalizer.
                        totais["Can-T"] += soma;
                        continue;
                    }
                    totais["Can-T"] += cancelados;
                    totais["DT"] += desc;
                    totais["AT"] += acres;
                    for (const auto& l : linhas)
                        if (!l.cancel) totais[l.tot] += l.valor;
                }
                // A day with no coupon writes no reduction.
                if (coo < cooInicial) continue;
                ++coo;  // the reduction's own counter
                const long long idZ = ++idReducao;
                // COO_FINAL is the reduction's own counter. The final grand total is the starting
                // one plus bruto.
                reducao({N(idZ), N(c), Dia(dia), "1", N(++crz), N(cooInicial), N(coo), Dinheiro(gt),
                         Dinheiro(gt + bruto), Dinheiro(bruto)});
                // Carried over to the next day, so each reduction starts where the previous one
                // ended.
                gt += bruto;
                // Totalizers whose value is not positive are not written.
                for (const auto& [codigo, valor] : totais)
                    if (valor > 0) totalizador({N(idZ), codigo, Dinheiro(valor)});
            }
        }
    }

    Opcoes o_;
    Sorteio s_;
    Escritor e_;
    // Counts the later sections need: clientes_ and fornecedores_ bound the draws, and compras_
    // offsets the bill ids.
    int clientes_ = 0, fornecedores_ = 0, vendas_ = 0, compras_ = 0;
    // Running ids shared across sections: movements from Estoque and Compras, purchase items from
    // Compras and ContasEConhecimentos, and notes from Vendas and Compras.
    long long movimentos_ = 0, itensCompra_ = 0, obs_ = 0;
    std::vector<bool> interestadual_;
    std::vector<int> vendasComObs_;
    std::vector<Item> itens_;
    std::vector<std::string> servicos_;
};

}  // namespace
}  // namespace fiscalis::demo

int main(int argc, char** argv) {
    fiscalis::demo::Opcoes o;
    std::string mes = "2026-11";
    CLI::App app{
        "Preenche um banco do ERP (criado por erp/criar-banco) com um mês de demonstração."};
    app.add_option("banco", o.banco, "O arquivo .fdb")->required();
    app.add_option("--semente", o.semente,
                   "Semente do sorteio (o mesmo banco para a mesma semente)");
    app.add_option("--fator", o.fator,
                   "Tamanho: 1 é uma loja pequena; 100 dá 100 000 cupons e 10 000 notas");
    app.add_option("--mes", mes, "O mês, aaaa-mm");
    CLI11_PARSE(app, argc, argv);
    // A string without two numbers, or a month outside 1 to 12, exits with 2; a failure during
    // generation exits with 1.
    if (std::sscanf(mes.c_str(), "%d-%d", &o.ano, &o.mes) != 2 || o.mes < 1 || o.mes > 12) {
        std::cerr << "--mes: use aaaa-mm\n";
        return 2;
    }
    try {
        // The temporary Gerador is destroyed after Gera, which closes the attachment; rows not
        // committed by then would be rolled back.
        fiscalis::demo::Gerador(o).Gera();
    } catch (const std::exception& e) {
        std::cerr << "fiscalis-erp-demo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
