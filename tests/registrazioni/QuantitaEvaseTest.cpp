#include "AmbienteProva.h"

#include "CalcoloRighe.h"
#include "Errori.h"
#include "FamigliaDocumento.h"
#include "QuantitaEvase.h"
#include "Sql.h"
#include "Transazione.h"

#include <QSqlQuery>

namespace {

// A source document of one family and kind; the importing documents are of the family's invoice.
struct Fonte {
    const char* nome;
    FamigliaDocumento famiglia;
    int tipo;
    int tipoDestinazione;
};

void PrintTo(const Fonte& f, std::ostream* os) {
    *os << f.nome;
}

using ParametroFonte = std::tuple<Motore, Fonte>;

std::string nomeProva(const ::testing::TestParamInfo<ParametroFonte>& info) {
    return std::string(std::get<1>(info.param).nome) + "_" +
           nomeMotore(::testing::TestParamInfo<Motore>(std::get<0>(info.param), info.index));
}

// One step on the source row of 10: a document saved holding `qta` of it (its first save
// imports it), a document deleted, or F12 on the source row; then what the row has carried.
struct Passo {
    enum Tipo { Salva, Elimina, F12, Rifiutato } tipo;
    char documento;
    double qta;
    double evasa;
};

struct Caso {
    const char* nome;
    QList<Passo> passi;
};

class QuantitaRiportate : public ProvaDatabaseDi<ParametroFonte> {
protected:
    static constexpr int Sorgente = 10;

    void SetUp() override {
        ProvaDatabaseDi::SetUp();
        m_tab = tabelle(fonte().famiglia);
    }
    const Fonte& fonte() const { return std::get<1>(GetParam()); }
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    QVariant valore(const QString& s, const Parametri& p = {}) {
        QSqlQuery q = Sql::esegui(Connessioni::apri(form.parametri()), s, p);
        return q.next() ? q.value(0) : QVariant();
    }
    void testa(int id, int tipo) {
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, NumeroDocumento, Chiuso) VALUES "
                    "(:id, :t, 7, :n, 0)")
                .arg(m_tab.testa),
            {{"id", id}, {"t", tipo}, {"n", QString("%1").arg(id, 6, 10, QChar('0'))}});
    }
    // Row `nr` of document `id`: an item row of `qta`, or a text row (kind 3), linked to row
    // `rigaSorgente` of the source (0: not linked).
    void riga(int id, int nr, bool testo, double qta, int rigaSorgente = 0) {
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, QtaFatturata, LinkDocHead, "
                    "LinkDocRow) VALUES (:id, :r, :t, :c, :d, :q, 0, :s, :sr)")
                .arg(m_tab.righe),
            {{"id", id},
             {"r", nr},
             {"t", testo ? 3 : 1},
             {"c", testo ? QVariant() : QVariant("A1")},
             {"d", testo ? "Consegna" : "Articolo"},
             {"q", qta},
             {"s", rigaSorgente ? Sorgente : 0},
             {"sr", rigaSorgente}});
    }
    // The source: one row of 10 and a text row.
    void sorgente() {
        testa(Sorgente, fonte().tipo);
        riga(Sorgente, 1, false, 10);
        riga(Sorgente, 2, true, 0);
    }
    double evasa() {
        return valore(QString("SELECT QtaFatturata FROM %1 WHERE IDDoc = :id AND IDRiga = 1").arg(m_tab.righe),
                      {{"id", Sorgente}})
            .toDouble();
    }
    // As the window saves document `id`: what its stored rows carried is read, its rows are
    // written (the linked item row and the source's text row on its first save), the source
    // moves; all in one transaction.
    void salva(int id, double qta) {
        Transazione t(form.parametri());
        const RigheEvase prima = QuantitaEvase::righeEvase(form, id, fonte().famiglia);
        if (valore(QString("SELECT COUNT(*) FROM %1 WHERE IDDoc = :id").arg(m_tab.testa), {{"id", id}}).toInt() ==
            0) {
            testa(id, fonte().tipoDestinazione);
            riga(id, 1, false, qta, 1);
            riga(id, 2, true, 4, 2);
        } else {
            sql(QString("UPDATE %1 SET Qta = :q WHERE IDDoc = :id AND IDRiga = 1").arg(m_tab.righe),
                {{"id", id}, {"q", qta}});
        }
        QuantitaEvase::aggiorna(form, id, prima, fonte().famiglia);
        t.conferma();
    }
    // As the delete: the quantities given back, then the document's rows and head removed.
    void elimina(int id) {
        Transazione t(form.parametri());
        QuantitaEvase::restituisci(form, id, fonte().famiglia);
        for (const QString& tabella : {m_tab.righe, m_tab.testa})
            sql(QString("DELETE FROM %1 WHERE IDDoc = :id").arg(tabella), {{"id", id}});
        t.conferma();
    }

    TabelleDocumento m_tab;
};

// A source row's carried quantity is a count: every save of an importing document moves it by
// what that document changed, a delete gives back what the document holds, and only F12 keeps
// the row closed whatever the documents now hold.
TEST_P(QuantitaRiportate, OgniDocumentoMuoveLaRigaDiCiòCheCambia) {
    using P = Passo;
    const QList<Caso> casi{
        {"two documents share the row; the first corrected",
         {{P::Salva, 'A', 4, 4},
          {P::Salva, 'B', 6, 10},
          {P::Salva, 'A', 2, 8},
          {P::Salva, 'B', 6, 8},
          {P::Elimina, 'B', 0, 2},
          {P::Elimina, 'A', 0, 0}}},
        {"two documents share the row; the second corrected, the first deleted",
         {{P::Salva, 'A', 4, 4},
          {P::Salva, 'B', 6, 10},
          {P::Salva, 'B', 5, 9},
          {P::Elimina, 'A', 0, 5},
          {P::Elimina, 'B', 0, 0}}},
        {"one document takes all of it, corrected, raised again",
         {{P::Salva, 'A', 10, 10},
          {P::Salva, 'A', 3, 3},
          {P::Salva, 'A', 3, 3},
          {P::Salva, 'A', 10, 10},
          {P::Salva, 'A', 3, 3},
          {P::Elimina, 'A', 0, 0}}},
        {"carried whole by two, then a third beyond it refused",
         {{P::Salva, 'A', 4, 4},
          {P::Salva, 'B', 6, 10},
          {P::Rifiutato, 'C', 1, 10},
          {P::Rifiutato, 'A', 5, 10},
          {P::Salva, 'B', 3, 7},
          {P::Salva, 'C', 3, 10},
          {P::Elimina, 'A', 0, 6}}},
        {"F12 after a part: closed at every re-save",
         {{P::Salva, 'A', 4, 4},
          {P::F12, 0, 0, 10},
          {P::Salva, 'A', 2, 10},
          {P::Salva, 'A', 2, 10},
          {P::Elimina, 'A', 0, 8}}},
        {"F12 between two documents",
         {{P::Salva, 'A', 4, 4},
          {P::Salva, 'B', 3, 7},
          {P::F12, 0, 0, 10},
          {P::Salva, 'A', 1, 10},
          {P::Salva, 'B', 2, 10},
          {P::Elimina, 'B', 0, 8},
          {P::Elimina, 'A', 0, 7}}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const QString& tabella : {m_tab.righe, m_tab.testa})
            sql(QString("DELETE FROM %1").arg(tabella));
        sorgente();
        int n = 0;
        for (const Passo& p : c.passi) {
            SCOPED_TRACE(QString("step %1").arg(++n).toStdString());
            const int id = 20 + p.documento - 'A';
            switch (p.tipo) {
            case Passo::Salva:
                salva(id, p.qta);
                break;
            case Passo::Rifiutato:
                EXPECT_THROW(salva(id, p.qta), Rifiuto);
                break;
            case Passo::Elimina:
                elimina(id);
                break;
            case Passo::F12:
                CalcoloRighe::chiudiRiga(form, Sorgente, 1, fonte().famiglia);
                break;
            }
            EXPECT_DOUBLE_EQ(evasa(), p.evasa);
        }
        EXPECT_DOUBLE_EQ(valore(QString("SELECT QtaFatturata FROM %1 WHERE IDDoc = :id AND IDRiga = 2")
                                    .arg(m_tab.righe),
                                {{"id", Sorgente}})
                             .toDouble(),
                         0)
            << "a text row carries nothing";
    }
}

const Fonte fonti[] = {
    {"Offerta", FamigliaDocumento::Vendite, 1, 4},         {"OrdineDaCliente", FamigliaDocumento::Vendite, 2, 4},
    {"DDTACliente", FamigliaDocumento::Vendite, 3, 4},     {"OrdineAFornitore", FamigliaDocumento::Acquisti, 11, 13},
    {"DDTDaFornitore", FamigliaDocumento::Acquisti, 12, 13},
};

// Named after the folder, so "ctest -R registrazioni" selects these tests.
INSTANTIATE_TEST_SUITE_P(registrazioni, QuantitaRiportate,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()), ::testing::ValuesIn(fonti)),
                         nomeProva);

} // namespace
