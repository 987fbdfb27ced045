// The children of many parents (a document's items, a coupon's items), read
// with one statement for the whole period instead of one per parent: an ERP
// has no index on the computed keys (id || 'V') the views expose, so a lookup
// per parent scans, and over a network every parent costs round trips.
//
// Two ways, one interface:
// - Intercalada: the children come ordered by the parent's key and the
//   parents are visited in that same order; the cursor only moves forward.
//   With numeric or date keys, children of parents the run skips are passed
//   over; with text keys the child statement must select children of the
//   visited parents only (it joins the parents' view with their filter).
// - Indexada: the rows are kept and found by key, for small families whose
//   parents come in another order or more than once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/consulta.h"

namespace fiscalis {

// A family's statement, from the ERP's per-parent text cut where its two
// forms differ: for the period, the parent's key joins the select list, the
// grouping and the order, and a filter on the period takes the place of the
// condition on one parent.
struct TextoDosFilhos {
    const char* campos;      // after "select ", up to the end of the sources
    const char* chave;       // the key in the select list ("tnv.id_nfvenda||'V' as ID_NOTA")
    const char* chaveGrupo;  // the key in the grouping ("tnv.id_nfvenda")
    const char* pai;         // the per-parent condition ("tcu.id_cupom = ?")
    const char* condicao;    // what else the where clause has (" and ..."), or ""
    const char* grupo;       // the grouping, without the key
};
std::string PorPai(const TextoDosFilhos& t);
std::string DoPeriodo(const TextoDosFilhos& t, const std::string& filtro);

class Filhos {
  public:
    enum class Modo { Intercalada, Indexada };
    enum class Chave { Texto, Numero, Data };

    // `colunas` names the key's columns; an indexed family may key on more
    // than one (document and item), joined for the lookup.
    Filhos(Consulta& consulta, Modo modo, Chave chave, std::vector<std::string> colunas);

    // Runs the statement (AbreConsulta: a failure is the run's problem and
    // leaves no children). With `porPai`, nothing runs here: each Seleciona
    // runs `sqlPorPai` with the key as its parameters, the ERP's own way,
    // kept to show that both give the same rows.
    bool Abre(const std::string& sql, const std::string& sqlPorPai = {}, bool porPai = false);
    // The family's two forms from one text; `filtro` selects the period's parents.
    bool Abre(const TextoDosFilhos& t, const std::string& filtro, bool porPai) {
        return Abre(DoPeriodo(t, filtro), PorPai(t), porPai);
    }

    // The children of `chave` (the key columns' texts, for several columns in
    // order). Then: while (Tem()) { ...Q()...; Proximo(); }
    void Seleciona(const std::vector<std::string>& chave);
    void Seleciona(const std::string& chave) { Seleciona(std::vector<std::string>{chave}); }
    bool Tem() const;
    void Proximo();

    Consulta& Q() { return q_; }

    // Lets the server free the family's rows once its parents are done.
    void Fecha();

    // Rows of an interleaved family never reached: children whose parent the
    // run did not visit. They must not pass unnoticed.
    std::size_t Restantes();

  private:
    std::string ChaveDaLinha() const;
    // Compares the current row's key with the selected one: <0, 0, >0.
    int Compara() const;

    Consulta& q_;
    Modo modo_;
    Chave tipo_;
    std::vector<std::string> colunas_;
    std::string selecionada_;
    std::int64_t selecionadaNumero_ = 0;
    // Indexed: the stored rows of each key, and where the walk is.
    std::unordered_map<std::string, std::vector<std::size_t>> indice_;
    const std::vector<std::size_t>* atuais_ = nullptr;
    std::size_t posicao_ = 0;
    bool aberta_ = false;
    bool porPai_ = false;
    std::string sqlPorPai_;
};

class ContextoGeracao;

// Children left over when their parents are done are named among the run's
// problems, never dropped unseen.
void AvisaFilhosSemPai(ContextoGeracao& ctx, Filhos& filhos, const char* registro);

}  // namespace fiscalis
