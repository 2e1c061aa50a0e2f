// A saved document keeps the VAT code and rate it charged its collection and shipping costs at:
// once the company's expense code changes, opening it, pressing "Modifica" and "Salva" with
// nothing changed leaves its totals, journal entry and instalments as they were. Every document
// window whose footer has costs, sales and purchases alike.

#include "ProvaFatture.h"

namespace {

std::vector<FinestraFatture> finestreConSpese() {
    std::vector<FinestraFatture> tutte = finestreDocumenti();
    for (const auto& l : {finestreNoteCredito(), finestreRicevute()})
        tutte.insert(tutte.end(), l.begin(), l.end());
    std::vector<FinestraFatture> l;
    for (const FinestraFatture& f : tutte)
        if (f.profilo().ha(C::SpeseIncasso))
            l.push_back(f);
    return l;
}

class IvaSpeseDocumenti : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Ridotta', 10)");
        sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    }

    // A stored document of the window's kind with one row of 100 at code 22, of the party of its
    // family, opened in a shown window.
    EditorDocumento& apriDocumento(int id) {
        const TabelleDocumento t = tabelle();
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                    "CodPagamento, CodListino, TotImponibile) VALUES (:id, :t, :p, :d, '000005', 'RD', 'L1', "
                    "100)")
                .arg(t.testa),
            {{"id", id},
             {"t", tipo()},
             {"p", t.testa.startsWith("ACQ") ? 9 : 1},
             {"d", QDate(QDate::currentDate().year(), 2, 10)}});
        sql(QString("INSERT INTO %1 (IDDoc, SpeseIncasso) VALUES (:id, 0)").arg(t.piede), {{"id", id}});
        sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione, Qta, ValoreUnitario, CodIVA, "
                    "CodConto, Imponibile, Imposta, Totale) VALUES (:id, 1, 1, 'Consulenza', 1, 100, '22', "
                    ":conto, 100, 22, 122)")
                .arg(t.righe),
            {{"id", id}, {"conto", profilo().contoRighe}});
        EditorDocumento& f = finestra();
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        apri(f, id);
        return f;
    }
    // "Modifica", the collection costs typed when given, "Salva", with real clicks: the messages.
    static QStringList modificaESalva(EditorDocumento& f, const QString& spese = {}) {
        clicStrumento(f, 1);
        if (!spese.isEmpty())
            scrivi(f, f.casella(C::SpeseIncasso)->objectName().toLatin1().constData(), spese);
        RisposteProva r;
        clicStrumento(f, 3);
        return testi(r);
    }
    // What the save stored and posted: head totals, the costs' code and rate, the journal entry
    // and the instalments.
    std::string registrato(int id) {
        const TabelleDocumento t = tabelle();
        const Parametri p{{"id", id}};
        QStringList l;
        l << valore(QString("SELECT TotImponibile FROM %1 WHERE IDDoc = :id").arg(t.testa), p)
          << valore(QString("SELECT TotImposta FROM %1 WHERE IDDoc = :id").arg(t.testa), p)
          << valore(QString("SELECT TotDocumento FROM %1 WHERE IDDoc = :id").arg(t.testa), p)
          << valore(QString("SELECT CodIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede), p)
          << valore(QString("SELECT PercIVASpese FROM %1 WHERE IDDoc = :id").arg(t.piede), p);
        if (!profilo().regole.causalePrimaNota.isEmpty())
            l << "primanota"
              << valore("SELECT TotImposta FROM PrimaNota_Head WHERE IDDoc = :id AND CodCausale = :c",
                        {{"id", id}, {"c", profilo().regole.causalePrimaNota}})
              << valore("SELECT TotDocumento FROM PrimaNota_Head WHERE IDDoc = :id AND CodCausale = :c",
                        {{"id", id}, {"c", profilo().regole.causalePrimaNota}})
              << valore(
                     "SELECT SUM(c.ImportoDare + c.ImportoAvere) FROM PrimaNota_Cont c JOIN PrimaNota_Head h "
                     "ON h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id AND h.CodCausale = :c",
                     {{"id", id}, {"c", profilo().regole.causalePrimaNota}});
        if (profilo().regole.tipoAnagraficaScadenze != 0)
            l << "rate"
              << valore("SELECT SUM(ImportoDare + ImportoAvere) FROM Scadenze WHERE IDDoc = :id AND "
                        "TipoAnagrafica = :t",
                        {{"id", id}, {"t", profilo().regole.tipoAnagraficaScadenze}});
        return l.join(' ').toStdString();
    }
};

TEST_P(IvaSpeseDocumenti, UnaModificaTieneIlCodiceIvaDelleSpeseSalvato) {
    EditorDocumento& f = apriDocumento(4);
    // First save: the costs at the company's expense code, 22 %.
    ASSERT_EQ(modificaESalva(f, "3,50").join(' ').toStdString(), "");
    const std::string salvato = registrato(4);
    EXPECT_DOUBLE_EQ(
        valore(QString("SELECT PercIVASpese FROM %1 WHERE IDDoc = 4").arg(tabelle().piede)).toDouble(), 22);
    EXPECT_EQ(f.testo(C::TotImposta).toStdString(), EditorDocumento::formatoImporto(22.77).toStdString());
    EXPECT_EQ(f.testo(C::TotDocumento).toStdString(), EditorDocumento::formatoImporto(126.27).toStdString());

    // The expense code becomes 10: an edit with nothing changed, in this window and in one opened
    // afresh, keeps what the document charged.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '10'");
    ASSERT_EQ(modificaESalva(f).join(' ').toStdString(), "");
    EXPECT_EQ(registrato(4), salvato);
    EXPECT_EQ(f.testo(C::TotImposta).toStdString(), EditorDocumento::formatoImporto(22.77).toStdString());
    EditorDocumento& g = finestra();
    g.show();
    apri(g, 4);
    ASSERT_EQ(modificaESalva(g).join(' ').toStdString(), "");
    EXPECT_EQ(registrato(4), salvato);
    EXPECT_EQ(g.testo(C::TotDocumento).toStdString(), EditorDocumento::formatoImporto(126.27).toStdString());

    // A footer saved before it kept the code (an earlier version's, not filled by the update yet)
    // keeps the VAT its totals show the costs were charged, not the parameter's.
    sql(QString("UPDATE %1 SET CodIVASpese = NULL, PercIVASpese = NULL WHERE IDDoc = 4")
            .arg(tabelle().piede));
    ASSERT_EQ(modificaESalva(g).join(' ').toStdString(), "");
    EXPECT_EQ(g.testo(C::TotImposta).toStdString(), EditorDocumento::formatoImporto(22.77).toStdString());
    EXPECT_EQ(registrato(4), salvato);
}

INSTANTIATE_TEST_SUITE_P(Finestre, IvaSpeseDocumenti,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::ValuesIn(finestreConSpese())),
                         nomeProvaFatture);

} // namespace
