#include "AmbienteProva.h"

#include "DocumentiVendita.h"
#include "Errori.h"
#include "NoteRighe.h"

#include <QDate>

namespace {

class Documenti : public ProvaDatabase {
protected:
    void sql(const QString& s, const Parametri& p = {}) { form.EseguiQuery(s, p); }
    QString testo(const QString& s, const Parametri& p = {}) { return form.GetTesto(s, "v", p); }
    void testa(int id, int tipo, const QVariant& cliente, const QDate& data, const QString& numero) {
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
            "VALUES (:id, :t, :c, :d, :n)",
            {{"id", id}, {"t", tipo}, {"c", cliente}, {"d", data}, {"n", numero}});
    }
};

TEST_P(Documenti, TestaEPiedeElencoDelTipoEAbbandono) {
    testa(1, 4, 1, QDate(2026, 1, 5), "000001");
    testa(2, 4, 1, QDate(2026, 2, 5), "000002");
    testa(3, 3, 1, QDate(2026, 3, 5), "000001");
    testa(4, 4, 1, QDate(2026, 2, 5), "000003");
    sql("INSERT INTO VEN_Footer (IDDoc, SpeseBolli) VALUES (2, 2)");

    // A head without footer still comes back, with the footer's columns empty.
    RecordsetPtr rs = DocumentiVendita::caricaDocumento(form, "'1'");
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->testo("NumeroDocumento"), "000001");
    EXPECT_TRUE(rs->Field("SpeseBolli").isNull());
    EXPECT_EQ(DocumentiVendita::caricaDocumento(form, 2)->Field("SpeseBolli").toDouble(), 2.0);

    // One kind, newest first: date, then number.
    RecordsetPtr elenco =
        form.GetRecordset(DocumentiVendita::queryElenco(), DocumentiVendita::parametriElenco(4));
    QStringList ordine;
    for (; !elenco->Eof(); elenco->MoveNext())
        ordine << elenco->testo("NumeroDocumento");
    EXPECT_EQ(ordine, QStringList({"000003", "000002", "000001"}));

    // Leaving a document removes only a head never saved.
    testa(5, 4, QVariant(), QDate(), QString());
    DocumentiVendita::rimuoviTestataAbbandonata(form, 1);
    DocumentiVendita::rimuoviTestataAbbandonata(form, 5);
    EXPECT_EQ(form.GetRecordset("SELECT IDDoc FROM VEN_Head")->RecordCount(), 4);
}

// An edit's notes: read by the document's key, changed in memory (typed, removed, moved along a
// chain of renumbered rows), written by the save as the edit left them; only what the edit changed
// is written (a case-only change included), and no other document's notes are touched.
TEST_P(Documenti, NoteDellaModificaScritteSoloDalSalvataggio) {
    const auto nota = [this](int doc, int riga, const QVariant& testo) {
        sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:d, :r, 1, :t)",
            {{"d", doc}, {"r", riga}, {"t", testo}});
    };
    nota(7, 1, "Rivista");
    nota(7, 2, "Seconda");
    nota(7, 3, "Terza");
    nota(7, 5, QVariant(QMetaType::fromType<QString>())); // NULL, never touched by the edit
    nota(8, 1, "Altro documento");
    const auto note = [this](int doc) {
        QStringList l;
        RecordsetPtr rs = form.GetRecordset(
            "SELECT IDRiga, NoteArticoli FROM Note WHERE IDDoc = :d AND TipoTab = 1 ORDER BY IDRiga", {{"d", doc}});
        for (; !rs->Eof(); rs->MoveNext())
            l << rs->testo("IDRiga") + ":" + (rs->Field("NoteArticoli").isNull() ? "NULL" : rs->testo("NoteArticoli"));
        return l;
    };

    NoteRighe n;
    n.carica(form, 7);
    EXPECT_EQ(n.nota(2), "Seconda");
    EXPECT_EQ(n.nota(4), std::nullopt);
    n.imposta(1, "RIVISTA");
    n.rimuovi(2);
    // Rows 3 and 4 swap, row 6 (no note) moves onto 5: its NULL note goes with no row.
    n.sposta({{3, 4}, {4, 3}, {6, 5}});
    EXPECT_EQ(n.nota(4), "Terza");
    EXPECT_EQ(n.nota(3), std::nullopt);
    // Nothing is stored before the save.
    EXPECT_EQ(note(7), QStringList({"1:Rivista", "2:Seconda", "3:Terza", "5:NULL"}));
    n.scrivi(form, 7);
    EXPECT_EQ(note(7), QStringList({"1:RIVISTA", "4:Terza"}));
    EXPECT_EQ(note(8), QStringList({"1:Altro documento"}));

    // Unchanged notes are not written again: the NULL text stays NULL.
    nota(9, 1, QVariant(QMetaType::fromType<QString>()));
    NoteRighe invariata;
    invariata.carica(form, 9);
    invariata.scrivi(form, 9);
    EXPECT_EQ(note(9), QStringList({"1:NULL"}));

    // A new document's notes go under its key.
    NoteRighe nuova;
    nuova.inizia({{1, "Prima"}, {2, ""}});
    nuova.scrivi(form, 10);
    EXPECT_EQ(note(10), QStringList({"1:Prima", "2:"}));
}

TEST_P(Documenti, FincatoPredefinitoSoloSulleColonneDellaTabella) {
    EXPECT_EQ(DocumentiVendita::layoutPredefinito(form, "4_FattureEmesse"), "");
    DocumentiVendita::impostaLayoutPredefinito(form, "4_fattureemesse", "Base.rpt");
    EXPECT_EQ(DocumentiVendita::layoutPredefinito(form, "4_FattureEmesse"), "Base.rpt");
    EXPECT_EQ(DocumentiVendita::layoutPredefinito(form, "3_DDTEmessi"), "");
    EXPECT_THROW(DocumentiVendita::impostaLayoutPredefinito(form, "\"4_FattureEmesse\" = 'x'; --", "x"),
                 ErroreApplicazione);
    // Without the row, nothing is read and the update changes nothing.
    form.EseguiQuery("DELETE FROM Report_Default");
    DocumentiVendita::impostaLayoutPredefinito(form, "4_FattureEmesse", "Base.rpt");
    EXPECT_EQ(DocumentiVendita::layoutPredefinito(form, "4_FattureEmesse"), "");
}

MOTORI_PROVA(Documenti);

} // namespace
