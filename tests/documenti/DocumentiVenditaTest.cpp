#include "AmbienteProva.h"

#include "DocumentiVendita.h"
#include "Errori.h"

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

TEST_P(Documenti, NoteCopiateERipristinateSenzaToccareGliAltriDocumenti) {
    DocumentiVendita::sostituisciNota(form, 7, 1, "L'articolo va montato");
    DocumentiVendita::sostituisciNota(form, 7, 2, "Seconda");
    DocumentiVendita::sostituisciNota(form, 8, 1, "Altro documento");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 1), "L'articolo va montato");
    DocumentiVendita::sostituisciNota(form, 7, 1, "Rivista");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 1), "Rivista");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 3), "");

    const DocumentiVendita::CopiaNote copia = DocumentiVendita::copiaNote(form, 7);
    DocumentiVendita::sostituisciNota(form, 7, 2, "Cambiata");
    DocumentiVendita::sostituisciNota(form, 7, 3, "Nuova");
    DocumentiVendita::ripristinaNote(form, copia);
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 1), "Rivista");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 2), "Seconda");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 3), "");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 8, 1), "Altro documento");
    // A document that had no notes loses the ones typed meanwhile.
    const DocumentiVendita::CopiaNote vuota = DocumentiVendita::copiaNote(form, 9);
    DocumentiVendita::sostituisciNota(form, 9, 1, "Scritta durante la modifica");
    DocumentiVendita::ripristinaNote(form, vuota);
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 9, 1), "");
    EXPECT_EQ(DocumentiVendita::leggiNota(form, 7, 1), "Rivista");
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
