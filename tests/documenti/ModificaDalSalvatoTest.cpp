#include "ProvaFatture.h"

#include <QCheckBox>

// "Modifica" edits a document as it is stored: a window that shows what it read before another
// window saved the document reads it again first (head, rows, notes, footer) and says so once; the
// edit's save checks the version its data was read at. Writes of the program to a document held in
// edit elsewhere (carried quantities, the main window's automatic close) make that edit's save
// refused, never written over.

namespace {

class ModificaDalSalvato : public Fatture {
protected:
    void SetUp() override {
        Fatture::SetUp();
        sql("INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
            "PrezzoVendita, "
            "Lotto, NoMovMag, FuoriProduzione) VALUES ('A1', 1, 'Articolo', '22', 'PZ', 100, 0, 1, 0)");
    }
    // A stored document `id` of the test's kind with `righe` item rows "Riga n" of 100 each (row n
    // carrying the note "Nota n" when `note`), its head totals those of its rows.
    void documento(int id, int righe, bool note = true) {
        fattura(id, QDate(2026, 3, 2), QString("%1").arg(id, 6, 10, QChar('0')));
        const QString t = tabelle().righe;
        sql(QString("UPDATE %1 SET Descrizione = 'Riga 1' WHERE IDDoc = :id").arg(t), {{"id", id}});
        for (int n = 2; n <= righe; ++n)
            sql(QString(
                    "INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, "
                    "CodIVA, CodConto, Imponibile, Imposta, Totale) SELECT IDDoc, :n, TipoRiga, CodArt, :d, "
                    "Qta, ValoreUnitario, CodIVA, CodConto, Imponibile, Imposta, Totale FROM %1 "
                    "WHERE IDDoc = :id AND IDRiga = 1")
                    .arg(t),
                {{"id", id}, {"n", n}, {"d", QString("Riga %1").arg(n)}});
        for (int n = 1; note && n <= righe; ++n)
            sql("INSERT INTO Note (IDDoc, IDRiga, TipoTab, NoteArticoli) VALUES (:id, :n, 1, :t)",
                {{"id", id}, {"n", n}, {"t", QString("Nota %1").arg(n)}});
        sql(QString("UPDATE %1 SET TotImponibile = :t, TotImposta = :i, TotDocumento = :d WHERE IDDoc = :id")
                .arg(tabelle().testa),
            {{"id", id}, {"t", 100 * righe}, {"i", 22 * righe}, {"d", 122 * righe}});
    }
    // The stored rows as "n:description=note", in row order.
    QString righeENote(int id) {
        QStringList l;
        RecordsetPtr rs = form.GetRecordset(
            QString("SELECT r.IDRiga, r.Descrizione, n.NoteArticoli FROM %1 r LEFT JOIN Note n ON n.IDDoc = "
                    "r.IDDoc AND n.IDRiga = r.IDRiga AND n.TipoTab = 1 WHERE r.IDDoc = :id ORDER BY r.IDRiga")
                .arg(tabelle().righe),
            {{"id", id}});
        for (; !rs->Eof(); rs->MoveNext())
            l << rs->Field(0).toString() + ":" + rs->Field(1).toString() + "=" + rs->Field(2).toString();
        return l.join(' ');
    }
    // The head's taxable total and the sum of its rows', as "head/rows".
    QString imponibili(int id) {
        const Parametri p{{"id", id}};
        return QString("%1/%2")
            .arg(valore(QString("SELECT TotImponibile FROM %1 WHERE IDDoc = :id").arg(tabelle().testa), p)
                     .toDouble())
            .arg(valore(QString("SELECT SUM(Imponibile) FROM %1 WHERE IDDoc = :id").arg(tabelle().righe), p)
                     .toDouble());
    }
    // A window of the test's kind on stored document `id`, shown in browse mode.
    EditorDocumento* aperta(int id) {
        EditorDocumento* f = nuovaFinestra();
        apri(*f, id);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
        return f;
    }
    // Types `testo` over the comment box, as a user does.
    static void scriviCommento(EditorDocumento& f, const QString& testo) {
        QLineEdit* c = f.casella(C::Commento);
        ASSERT_NE(c, nullptr);
        c->setFocus();
        c->selectAll();
        QTest::keyClicks(c, testo);
        QTest::keyClick(c, Qt::Key_Tab);
    }
    // "Modifica" with a click: the messages it showed.
    static QList<Messaggi::Richiesta> modifica(EditorDocumento& f) {
        RisposteProva r;
        clicStrumento(f, 1);
        return r.richieste;
    }
};

// Window A shows an invoice of three rows, each with a note; window B removes row 1 and saves. A's
// "Modifica" reads the invoice again and says so once: F12 on the first row opens that row's own
// note, and A's save keeps B's change, with head totals that are those of the rows stored.
TEST_P(ModificaDalSalvato, UnaModificaSuDatiLettiPrimaDiUnAltroSalvataggioRileggeIlDocumento) {
    documento(5, 3);
    EditorDocumento* a = aperta(5);
    ASSERT_EQ(righeGriglia(a->Fg1), QStringList({"1:Riga 1", "2:Riga 2", "3:Riga 3"}));

    EditorDocumento* b = aperta(5);
    ASSERT_TRUE(modifica(*b).isEmpty());
    b->Fg1->setRow(1);
    b->ActiveBar22->Tools(1).trigger();
    ASSERT_TRUE(salva(*b).isEmpty());
    ASSERT_EQ(righeENote(5), "1:Riga 2=Nota 2 2:Riga 3=Nota 3");
    EXPECT_EQ(righeGriglia(a->Fg1).size(), 3) << "A still shows what it read";

    const QList<Messaggi::Richiesta> detti = modifica(*a);
    ASSERT_EQ(detti.size(), 1);
    EXPECT_EQ(detti[0].intestazione, "Dati aggiornati:");
    EXPECT_EQ(detti[0].titolo, titolo());
    EXPECT_EQ(detti[0].testo,
              "Il documento è stato modificato da un'altra postazione o da un'altra finestra dopo "
              "che questa finestra lo aveva letto. La finestra lo mostra ora come è salvato, e la "
              "modifica parte da questi dati.");
    ASSERT_TRUE(a->inModifica());
    EXPECT_EQ(righeGriglia(a->Fg1), QStringList({"1:Riga 2", "2:Riga 3"}));
    EXPECT_EQ(a->testo(C::TotImponibile), "€ 200,00");
    EXPECT_EQ(scriviNota(*a, "Nota di A", 1), "Nota 2");
    const QStringList salvataggio = salva(*a);
    EXPECT_TRUE(salvataggio.isEmpty()) << salvataggio.join('\n').toStdString();
    EXPECT_FALSE(a->inModifica());
    EXPECT_EQ(righeENote(5), "1:Riga 2=Nota di A 2:Riga 3=Nota 3");
    EXPECT_EQ(imponibili(5), "200/200");

    // Nothing saved since: the next edit starts at once, without a word.
    EXPECT_TRUE(modifica(*a).isEmpty());
    EXPECT_EQ(scriviNota(*a, "Nota di A", 2), "Nota 3");
}

// The document deleted by another window since this one read it: "Modifica" says so once and no
// edit starts; the window shows what its list holds now.
TEST_P(ModificaDalSalvato, UnDocumentoEliminatoNelFrattempoNonEntraInModifica) {
    documento(5, 2);
    documento(6, 1, false);
    EditorDocumento* a = aperta(5);
    EditorDocumento* b = aperta(5);
    eliminaConfermato(*b);
    ASSERT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc = 5").arg(tabelle().testa)), 0);

    const QList<Messaggi::Richiesta> detti = modifica(*a);
    ASSERT_EQ(detti.size(), 1);
    EXPECT_EQ(detti[0].intestazione, "Modifica non possibile:");
    EXPECT_EQ(detti[0].testo,
              "Il documento è stato eliminato da un'altra postazione o da un'altra finestra dopo "
              "che questa finestra lo aveva letto: non può essere modificato.");
    EXPECT_FALSE(a->inModifica());
    EXPECT_EQ(a->ID.toLongLong(), 6);
    EXPECT_EQ(righeGriglia(a->Fg1), QStringList({"1:Riga 1"}));
    EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1 WHERE IDDoc = 5").arg(tabelle().testa)), 0);
    EXPECT_EQ(note(5), "");
}

// The Insert key of a window in browse mode stores its text row at once: that window's own next
// edit starts without a word, on what it shows; another window that read the invoice before reads
// it again at its "Modifica", the new row included.
TEST_P(ModificaDalSalvato, LaRigaInseritaDallaFinestraStessaNonLaFaRileggere) {
    documento(5, 2);
    EditorDocumento* b = aperta(5);
    EditorDocumento* a = aperta(5);
    tasto(a->Fg1, 1, "Descrizione", Qt::Key_Insert);
    ASSERT_EQ(righeENote(5), "1:Riga 1=Nota 1 2:= 3:Riga 2=Nota 2");
    EXPECT_TRUE(modifica(*a).isEmpty());
    ASSERT_TRUE(a->inModifica());
    EXPECT_EQ(scriviNota(*a, "Nota di A", 3), "Nota 2");
    EXPECT_TRUE(salva(*a).isEmpty());

    const QList<Messaggi::Richiesta> detti = modifica(*b);
    ASSERT_EQ(detti.size(), 1);
    EXPECT_EQ(detti[0].intestazione, "Dati aggiornati:");
    EXPECT_EQ(righeGriglia(b->Fg1), QStringList({"1:Riga 1", "2:", "3:Riga 2"}));
    EXPECT_EQ(scriviNota(*b, "Nota di B", 3), "Nota di A");
    EXPECT_TRUE(salva(*b).isEmpty());
    EXPECT_EQ(righeENote(5), "1:Riga 1=Nota 1 2:= 3:Riga 2=Nota di B");
}

// A credit note that took the invoice's row is deleted while window A edits the invoice: the
// quantity it carried goes back to the row. A's save is refused, the carried quantity stays as the
// delete left it, and A's next edit, read again, saves.
TEST_P(ModificaDalSalvato, LaQuantitaDiUnaNotaDiCreditoEliminataNonVieneSovrascritta) {
    documento(5, 1, false);
    sql("UPDATE VEN_Rows SET QtaFatturata = 1 WHERE IDDoc = 5");
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, CodPagamento, "
        "CodListino, TotImponibile) VALUES (9, 5, 1, :d, '000009', 'RD', 'L1', 100)",
        {{"d", QDate(2026, 3, 4)}});
    sql("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) VALUES (9, 0)");
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA, CodConto, "
        "Imponibile, Imposta, Totale, LinkDocHead, LinkDocRow) VALUES (9, 1, 1, 'A1', 'Riga 1', 1, 100, '22', "
        "'1.001', 100, 22, 122, 5, 1)");
    const QString evasa = "SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 5";
    EditorDocumento* a = aperta(5);
    ASSERT_TRUE(modifica(*a).isEmpty());
    scriviCommento(*a, "Di A");

    QPointer<EditorDocumento> nota = new NoteCredito(objForm());
    nota->ID = 9;
    objForm().RSxModifica(nota, DocumentiVendita::queryDocumento(), {{"ID", 9}});
    nota->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(nota));
    eliminaConfermato(*nota);
    ASSERT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 9"), 0);
    ASSERT_EQ(valore(evasa), "0");

    const QStringList detti = salva(*a);
    ASSERT_EQ(detti.size(), 1);
    EXPECT_EQ(detti[0], "Il documento è stato modificato da un'altra postazione: chiudere e riaprire per vedere "
                        "le modifiche.");
    EXPECT_TRUE(a->inModifica());
    EXPECT_EQ(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 5"), "<null>");
    EXPECT_EQ(valore(evasa), "0");
    {
        RisposteProva r({Messaggi::OK});
        clicStrumento(*a, 4);
    }
    ASSERT_TRUE(modifica(*a).isEmpty());
    scriviCommento(*a, "Di A");
    EXPECT_TRUE(salva(*a).isEmpty());
    EXPECT_EQ(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 5"), "Di A");
    EXPECT_EQ(valore(evasa), "0");
    delete nota.data();
}

FINESTRE_FATTURE(ModificaDalSalvato);

// The delivery note to a customer, the source of later invoices' rows, which the main window closes
// automatically once they carried it whole.
class ModificaDDT : public ModificaDalSalvato {
protected:
    // Delivery note 7 (two rows of quantity 2) and invoice 8, whose row takes row 1 of it whole.
    void ddtEFattura(bool chiuso, double evasaRiga2) {
        documento(7, 2, false);
        sql("UPDATE VEN_Rows SET Qta = 2, QtaFatturata = 2 WHERE IDDoc = 7 AND IDRiga = 1");
        sql("UPDATE VEN_Rows SET Qta = 2, QtaFatturata = :q WHERE IDDoc = 7 AND IDRiga = 2",
            {{"q", evasaRiga2}});
        sql("UPDATE VEN_Head SET Chiuso = :c WHERE IDDoc = 7", {{"c", chiuso ? 1 : 0}});
        sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
            "CodPagamento, "
            "CodListino, TotImponibile) VALUES (8, 4, 1, :d, '000008', 'RD', 'L1', 200)",
            {{"d", QDate(2026, 3, 3)}});
        sql("INSERT INTO VEN_Footer (IDDoc, SpeseIncasso) VALUES (8, 0)");
        sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, "
            "CodIVA, "
            "CodConto, Imponibile, Imposta, Totale, LinkDocHead, LinkDocRow) VALUES (8, 1, 1, 'A1', 'Riga "
            "1', 2, "
            "100, '22', '1.001', 200, 44, 244, 7, 1)");
    }
    QString evase() {
        return valore("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 7 AND IDRiga = 1") + "," +
               valore("SELECT QtaFatturata FROM VEN_Rows WHERE IDDoc = 7 AND IDRiga = 2");
    }
    // "Modifica" of the delivery note: the notice that an invoice took rows of it (while one does),
    // then, when `riletto`, the one that the window read it again.
    static void modificaDdt(EditorDocumento& f, bool riletto, bool importato = true) {
        QStringList attese;
        if (importato)
            attese << "D.d.t. importato in fattura:";
        if (riletto)
            attese << "Dati aggiornati:";
        QStringList dette;
        for (const Messaggi::Richiesta& r : modifica(f))
            dette << r.intestazione;
        EXPECT_EQ(dette, attese);
        EXPECT_TRUE(f.inModifica());
    }
    // Salva refused as the document changed elsewhere: the window stays in edit, nothing of it stored.
    void salvataggioRifiutato(EditorDocumento& a) {
        const QStringList detti = salva(a);
        ASSERT_EQ(detti.size(), 1);
        EXPECT_EQ(detti[0],
                  "Il documento è stato modificato da un'altra postazione: chiudere e riaprire per vedere "
                  "le modifiche.");
        EXPECT_TRUE(a.inModifica());
        EXPECT_NE(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 7"), "Di A");
    }
};

// The invoice that took a row of the delivery note is deleted while window A edits the delivery
// note: the quantity it carried goes back to the row. A's save is refused, and the carried quantity
// stays as the delete left it; once A reads the delivery note again its save stores A's change and
// leaves the carried quantities as they are.
TEST_P(ModificaDDT, LaQuantitaEvasaDaUnaFatturaNonVieneSovrascritta) {
    ddtEFattura(false, 0);
    EditorDocumento* a = aperta(7);
    modificaDdt(*a, false);
    scriviCommento(*a, "Di A");

    QPointer<EditorDocumento> fattura = new FattureEmesse(objForm());
    fattura->ID = 8;
    objForm().RSxModifica(fattura, DocumentiVendita::queryDocumento(), {{"ID", 8}});
    fattura->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fattura));
    eliminaConfermato(*fattura);
    ASSERT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 8"), 0);
    ASSERT_EQ(evase(), "0,0");

    salvataggioRifiutato(*a);
    EXPECT_EQ(evase(), "0,0");
    {
        RisposteProva r({Messaggi::OK});
        clicStrumento(*a, 4);
    }
    modificaDdt(*a, false, false);
    scriviCommento(*a, "Di A");
    EXPECT_TRUE(salva(*a).isEmpty());
    EXPECT_EQ(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 7"), "Di A");
    EXPECT_EQ(evase(), "0,0");
    delete fattura.data();
}

// The main window closes a delivery note whose rows were carried whole, or opens again one that was
// closed and no longer is, while window A edits it (A showing it open, or closed): A's save is
// refused, and the flag and the carried quantities stay as the main window left them. A shown
// open before the close reads it again at "Modifica".
TEST_P(ModificaDDT, LaChiusuraAutomaticaNonVieneSovrascritta) {
    const struct {
        const char* caso;
        bool chiuso;       // the flag stored when A reads the delivery note
        double evasaRiga2; // what row 2 carried
        const char* dopo;  // the flag the main window leaves
    } casi[] = {
        {"closed", false, 2, "1"},
        {"opened again", true, 0, "0"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        sql("DELETE FROM VEN_Rows");
        sql("DELETE FROM VEN_Footer");
        sql("DELETE FROM VEN_Head");
        ddtEFattura(c.chiuso, c.evasaRiga2);
        const QString prima = evase();
        EditorDocumento* a = aperta(7);
        EditorDocumento* b = aperta(7);
        modificaDdt(*a, false);
        EXPECT_EQ(qobject_cast<QCheckBox*>(a->campo(C::Chiuso))->isChecked(), c.chiuso);
        scriviCommento(*a, "Di A");

        NomeProdotto = "Corvella";
        QPointer<Principale> principale = new Principale();
        principale->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
        apriNodo(*principale, "DdtEme");
        ASSERT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = 7"), c.dopo);

        salvataggioRifiutato(*a);
        EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = 7"), c.dopo);
        EXPECT_EQ(evase(), prima);
        {
            RisposteProva r({Messaggi::OK});
            clicStrumento(*a, 4);
        }
        // Window B, which read it before the main window closed or opened it, reads it again.
        modificaDdt(*b, true);
        EXPECT_EQ(qobject_cast<QCheckBox*>(b->campo(C::Chiuso))->isChecked(), QString(c.dopo) == "1");
        scriviCommento(*b, "Di B");
        EXPECT_TRUE(salva(*b).isEmpty());
        EXPECT_EQ(valore("SELECT Commento FROM VEN_Head WHERE IDDoc = 7"), "Di B");
        EXPECT_EQ(valore("SELECT Chiuso FROM VEN_Head WHERE IDDoc = 7"), c.dopo);
        EXPECT_EQ(evase(), prima);
        delete principale.data();
        a->close();
        b->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Finestre, ModificaDDT,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()),
                                            ::testing::Values(finestreDDT().front())),
                         nomeProvaFatture);

} // namespace
