/*
 * Reads the child rows of many parents through one Consulta, in the way chosen at Abre: rerunning
 * a per-parent statement on each Seleciona, walking one ordered statement forward, or keeping
 * every row and mapping each joined key to its row positions. Callers open, then for each parent
 * call Seleciona and loop on Tem and Proximo. They end with AvisaFilhosSemPai, which counts the
 * interleaved leftovers before Fecha.
 */
#include "sef/filhos.h"

#include "sef/contexto.h"

namespace fiscalis {

namespace {

const std::vector<std::size_t> kNenhuma;

// Parts are separated by the '\x1f' byte, so {"12","3"} and {"1","23"} give different keys as long
// as no part contains that byte.
std::string Junta(const std::vector<std::string>& partes) {
    std::string r;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        if (i) r += '\x1f';
        r += partes[i];
    }
    return r;
}

}  // namespace

std::string PorPai(const TextoDosFilhos& t) {
    return std::string("select ") + t.campos + " where " + t.pai + t.condicao + " group by " +
           t.grupo;
}

// With campos "c from v", chave "k as ID", chaveGrupo "k", condicao " and x" and grupo "g", this
// gives: select k as ID, c from v where <filtro> and x group by k, g order by k, g.
std::string DoPeriodo(const TextoDosFilhos& t, const std::string& filtro) {
    const std::string grupo = std::string(t.chaveGrupo) + ", " + t.grupo;
    return std::string("select ") + t.chave + ", " + t.campos + " where " + filtro + t.condicao +
           " group by " + grupo + " order by " + grupo;
}

Filhos::Filhos(Consulta& consulta, Modo modo, Chave chave, std::vector<std::string> colunas)
    : q_(consulta), modo_(modo), tipo_(chave), colunas_(std::move(colunas)) {}

std::string Filhos::ChaveDaLinha() const {
    std::vector<std::string> partes;
    partes.reserve(colunas_.size());
    for (const auto& c : colunas_) partes.push_back(q_.Coluna(c).Texto());
    return Junta(partes);
}

bool Filhos::Abre(const std::string& sql, const std::string& sqlPorPai, bool porPai) {
    indice_.clear();
    atuais_ = nullptr;
    posicao_ = 0;
    porPai_ = porPai;
    sqlPorPai_ = sqlPorPai;
    if (porPai_) {
        q_.DefineArmazenaLinhas(false);
        q_.Fecha();
        return aberta_ = true;
    }
    q_.DefineArmazenaLinhas(modo_ == Modo::Indexada);
    aberta_ = AbreConsulta(q_, sql);
    if (aberta_ && modo_ == Modo::Indexada) {
        std::size_t i = 0;
        // Records each row's position under its key. The walk leaves the cursor at the end, so
        // Seleciona places it with VaiPara.
        for (; !q_.Fim(); q_.Proximo(), ++i) indice_[ChaveDaLinha()].push_back(i);
    }
    return aberta_;
}

int Filhos::Compara() const {
    switch (tipo_) {
        case Chave::Numero: {
            const auto v = q_.Coluna(colunas_[0]).Inteiro();
            return v < selecionadaNumero_ ? -1 : (v > selecionadaNumero_ ? 1 : 0);
        }
        case Chave::Data: {
            // ISO text sorts as the dates do, so the order holds only when the selected key is
            // given in that form.
            const auto v = q_.Coluna(colunas_[0]).Data().FormataISO();
            return v.compare(selecionada_);
        }
        case Chave::Texto:
            break;
    }
    // No order the client can trust (the server's collation): equal or not.
    return ChaveDaLinha() == selecionada_ ? 0 : 1;
}

void Filhos::Seleciona(const std::vector<std::string>& chave) {
    if (!aberta_) return;
    if (porPai_) {
        AbreConsulta(q_, sqlPorPai_, chave);
        return;
    }
    selecionada_ = Junta(chave);
    if (modo_ == Modo::Indexada) {
        const auto it = indice_.find(selecionada_);
        atuais_ = it == indice_.end() ? &kNenhuma : &it->second;
        posicao_ = 0;
        // A missing key gets the shared empty list and a cursor past the last row, so Tem is
        // false.
        q_.VaiPara(atuais_->empty() ? q_.QuantidadeLinhas() : (*atuais_)[0]);
        return;
    }
    if (tipo_ == Chave::Numero) selecionadaNumero_ = std::stoll(chave.at(0));
    // Children of parents the run passed over.
    while (!q_.Fim() && Compara() < 0) q_.Proximo();
}

bool Filhos::Tem() const {
    if (!aberta_) return false;
    if (porPai_) return !q_.Fim();
    if (modo_ == Modo::Indexada) return atuais_ && posicao_ < atuais_->size();
    return !q_.Fim() && Compara() == 0;
}

void Filhos::Proximo() {
    if (porPai_) {
        q_.Proximo();
        return;
    }
    if (modo_ == Modo::Indexada) {
        if (!atuais_) return;
        ++posicao_;
        q_.VaiPara(posicao_ < atuais_->size() ? (*atuais_)[posicao_] : q_.QuantidadeLinhas());
        return;
    }
    q_.Proximo();
}

void Filhos::Fecha() {
    q_.Fecha();
    indice_.clear();
    atuais_ = nullptr;
    aberta_ = false;
}

std::size_t Filhos::Restantes() {
    if (!aberta_ || porPai_ || modo_ == Modo::Indexada) return 0;
    std::size_t n = 0;
    for (; !q_.Fim(); q_.Proximo()) ++n;
    return n;
}

void AvisaFilhosSemPai(ContextoGeracao& ctx, Filhos& filhos, const char* registro) {
    const auto n = filhos.Restantes();
    filhos.Fecha();
    if (n > 0)
        ctx.Aviso(registro,
                  std::to_string(n) +
                      " linha(s) sem o registro pai no arquivo: a ordem das linhas do ERP não é a "
                      "esperada; nada delas foi gravado",
                  {});
}

}  // namespace fiscalis
