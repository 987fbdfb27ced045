#include "sef/verificador.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace fiscalis {

namespace {

const std::map<std::string, int, std::less<>>& Leiautes() {
    static const std::map<std::string, int, std::less<>> leiautes = {
        {"0000", 19}, {"0001", 1},  {"0005", 13}, {"0030", 17}, {"0100", 17}, {"0150", 12},
        {"0200", 4},  {"0400", 3},  {"0450", 2},  {"0470", 10}, {"0990", 1},  {"C001", 1},
        {"C020", 27}, {"C040", 5},  {"C300", 20}, {"C310", 4},  {"C550", 16}, {"C560", 13},
        {"C600", 21}, {"C605", 7},  {"C610", 16}, {"C615", 5},  {"C990", 1},  {"E001", 1},
        {"E020", 29}, {"E025", 16}, {"E050", 15}, {"E055", 8},  {"E060", 22}, {"E065", 5},
        {"E100", 24}, {"E105", 10}, {"E120", 24}, {"E990", 1},  {"H001", 1},  {"H020", 11},
        {"H030", 15}, {"H040", 2},  {"H050", 2},  {"H060", 2},  {"H990", 1},  {"9001", 1},
        {"9900", 2},  {"9990", 1},  {"9999", 1},
    };
    return leiautes;
}

std::vector<std::string> Divide(std::string_view t, char sep) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (true) {
        const auto pos = t.find(sep, inicio);
        r.emplace_back(t.substr(inicio, pos == std::string_view::npos ? t.npos : pos - inicio));
        if (pos == std::string_view::npos) break;
        inicio = pos + 1;
    }
    return r;
}

bool Numero(const std::string& t, long long& v) {
    if (t.empty() || t.size() > 12) return false;
    v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// The problems of the bytes of one line: every control character, and the
// first byte that is not Windows-1252 text.
std::vector<std::string> ConfereBytes(std::string_view linha) {
    std::vector<std::string> r;
    std::string outro;
    for (std::size_t i = 0; i < linha.size(); ++i) {
        const auto c = static_cast<unsigned char>(linha[i]);
        if (c < 0x20 || c == 0x7F) {
            r.push_back("caractere de controle (código " + std::to_string(c) + ") na coluna " +
                        std::to_string(i + 1));
        } else if (!outro.empty()) {
            continue;
        } else if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
            outro = "byte sem caractere no Windows-1252 (0x" +
                    std::string(1, "0123456789ABCDEF"[c >> 4]) +
                    std::string(1, "0123456789ABCDEF"[c & 15]) + ")";
        } else if (c >= 0xC2 && c <= 0xF4 && i + 1 < linha.size()) {
            // A UTF-8 sequence reads as two or three unlikely Windows-1252 characters.
            const auto d = static_cast<unsigned char>(linha[i + 1]);
            if (d >= 0x80 && d <= 0xBF)
                outro = "texto em UTF-8; o arquivo deve estar em Windows-1252";
        }
    }
    if (!outro.empty()) r.push_back(outro);
    return r;
}

struct Bloco {
    char letra;
    std::size_t primeiraLinha;
    int linhas = 0;
    std::string ultimoCodigo;
};

}  // namespace

int CamposDoRegistro(std::string_view codigo) {
    const auto& l = Leiautes();
    const auto it = l.find(codigo);
    return it == l.end() ? -1 : it->second;
}

std::vector<ProblemaArquivo> VerificaConteudo(std::string_view bytes) {
    std::vector<ProblemaArquivo> problemas;
    const auto problema = [&](std::size_t linha, std::string msg) {
        problemas.push_back({linha, std::move(msg)});
    };

    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        problema(1, "o arquivo começa com a marca de ordem de bytes do UTF-8");

    std::map<std::string, int> contagem;
    std::map<std::string, std::pair<std::size_t, long long>> declarados;  // 9900
    std::vector<Bloco> blocos;
    std::string tipoArquivo;  // 0000 field 14
    long long total9999 = -1, total9990 = -1;
    std::size_t linha9990 = 0;
    std::size_t linha9999 = 0;
    std::size_t n = 0;

    std::size_t inicio = 0;
    while (inicio < bytes.size()) {
        auto fim = bytes.find('\n', inicio);
        const bool semLF = fim == std::string_view::npos;
        if (semLF) fim = bytes.size();
        std::string_view linha = bytes.substr(inicio, fim - inicio);
        inicio = fim + 1;
        ++n;
        if (semLF)
            problema(n, "a última linha não termina em CR LF");
        else if (linha.empty() || linha.back() != '\r')
            problema(n, "fim de linha sem CR (deve ser CR LF)");
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);

        for (const auto& b : ConfereBytes(linha)) problema(n, b);
        if (linha.size() < 2 || linha.front() != '|' || linha.back() != '|') {
            problema(n, "a linha deve começar e terminar com \"|\"");
            continue;
        }
        const auto partes = Divide(linha.substr(1, linha.size() - 2), '|');
        const std::string& codigo = partes[0];
        const int esperados = CamposDoRegistro(codigo);
        if (esperados < 0) {
            problema(n, "registro desconhecido: \"" + codigo + "\"");
            continue;
        }
        const int campos = static_cast<int>(partes.size()) - 1;
        if (campos != esperados)
            problema(n, "registro " + codigo + " com " + std::to_string(campos) +
                            " campos; o leiaute tem " + std::to_string(esperados));
        ++contagem[codigo];

        // Blocks: 0, then C, E or H, then 9, each opened and closed.
        const char letra = codigo[0];
        if (blocos.empty() || blocos.back().letra != letra) {
            static const std::string ordem = "0CEH9";
            if (!blocos.empty()) {
                const auto anterior = ordem.find(blocos.back().letra);
                const auto atual = ordem.find(letra);
                const bool meio = letra == 'C' || letra == 'E' || letra == 'H';
                const bool anteriorMeio = anterior >= 1 && anterior <= 3;
                if (atual <= anterior || (meio && anteriorMeio))
                    problema(n, std::string("bloco ") + letra + " fora de ordem");
            } else if (letra != '0') {
                problema(n, "o arquivo deve começar pelo bloco 0");
            }
            const std::string abertura = letra == '0' ? "0000" : std::string(1, letra) + "001";
            if (codigo != abertura)
                problema(n, std::string("o bloco ") + letra + " deve começar com o registro " +
                                abertura);
            blocos.push_back({letra, n, 0, {}});
        }
        Bloco& bloco = blocos.back();
        ++bloco.linhas;
        bloco.ultimoCodigo = codigo;
        if (letra == '0' && bloco.linhas == 2 && codigo != "0001")
            problema(n, "o registro 0001 deve seguir o 0000");
        if (codigo == "0000" && partes.size() > 14) tipoArquivo = partes[14];

        long long valor = 0;
        if (codigo.size() == 4 && codigo.substr(1) == "990" && letra != '9') {
            if (!Numero(partes.size() > 1 ? partes[1] : "", valor) || valor != bloco.linhas)
                problema(n, "registro " + codigo + " informa " +
                                (partes.size() > 1 ? partes[1] : "") + " linhas; o bloco tem " +
                                std::to_string(bloco.linhas));
        } else if (codigo == "9900" && partes.size() > 2) {
            if (!Numero(partes[2], valor))
                problema(n, "quantidade inválida no 9900: \"" + partes[2] + "\"");
            else if (declarados.count(partes[1]))
                problema(n, "segundo registro 9900 para " + partes[1]);
            else
                declarados[partes[1]] = {n, valor};
        } else if (codigo == "9990" && partes.size() > 1) {
            // Block 9 counts the 9999 after it: compared at the end.
            linha9990 = n;
            if (!Numero(partes[1], total9990))
                problema(n, "total inválido no 9990: \"" + partes[1] + "\"");
        } else if (codigo == "9999" && partes.size() > 1) {
            linha9999 = n;
            if (!Numero(partes[1], total9999))
                problema(n, "total inválido no 9999: \"" + partes[1] + "\"");
        }
    }

    for (const auto& b : blocos) {
        const std::string fecho = b.letra == '9' ? "9999" : std::string(1, b.letra) + "990";
        if (b.ultimoCodigo != fecho)
            problema(b.primeiraLinha + static_cast<std::size_t>(b.linhas) - 1,
                     std::string("o bloco ") + b.letra + " deve terminar com o registro " + fecho);
    }
    if (blocos.empty() || blocos.back().letra != '9')
        problema(0, "o arquivo não tem o bloco 9");
    else if (total9990 >= 0 && total9990 != blocos.back().linhas)
        problema(linha9990, "registro 9990 informa " + std::to_string(total9990) +
                                " linhas; o bloco 9 tem " + std::to_string(blocos.back().linhas));
    if (contagem.count("9990") == 0) problema(0, "registro 9990 ausente");

    const std::map<std::string, char> blocoDoTipo = {{"91", 'C'}, {"20", 'E'}, {"21", 'H'}};
    if (const auto it = blocoDoTipo.find(tipoArquivo); it != blocoDoTipo.end()) {
        bool presente = false;
        for (const auto& b : blocos) {
            if ((b.letra == 'C' || b.letra == 'E' || b.letra == 'H') && b.letra != it->second)
                problema(b.primeiraLinha, std::string("bloco ") + b.letra +
                                              " num arquivo de conteúdo " + tipoArquivo);
            presente = presente || b.letra == it->second;
        }
        if (!presente)
            problema(0, std::string("falta o bloco ") + it->second + " do arquivo de conteúdo " +
                            tipoArquivo);
    }

    if (contagem.count("9999") == 0)
        problema(0, "registro 9999 ausente");
    else if (total9999 >= 0 && total9999 != static_cast<long long>(n))
        problema(linha9999, "registro 9999 informa " + std::to_string(total9999) +
                                " linhas; o arquivo tem " + std::to_string(n));

    for (const auto& [codigo, qtd] : contagem) {
        const auto it = declarados.find(codigo);
        if (it == declarados.end())
            problema(0, "falta o registro 9900 do registro " + codigo);
        else if (it->second.second != qtd)
            problema(it->second.first, "registro 9900 informa " +
                                           std::to_string(it->second.second) + " linhas " + codigo +
                                           "; o arquivo tem " + std::to_string(qtd));
    }
    for (const auto& [codigo, dado] : declarados)
        if (contagem.count(codigo) == 0 && dado.second != 0)
            problema(dado.first, "registro 9900 conta " + std::to_string(dado.second) + " linhas " +
                                     codigo + ", que o arquivo não tem");
    return problemas;
}

std::vector<ProblemaArquivo> VerificaArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw std::runtime_error("Não foi possível ler " + arquivo.string());
    const std::string bytes(std::istreambuf_iterator<char>(f), {});
    return VerificaConteudo(bytes);
}

}  // namespace fiscalis
