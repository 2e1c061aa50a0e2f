/*
 * Parameterised GoogleTest cases drive the document editor windows (EditorDocumento) through their
 * toolbars, grids, boxes and look-ups, and check both what the windows show and what reaches the
 * database. Each test stores its starting rows with sql() or fattura(), opens a window with
 * finestra() or nuovaFinestra(), and presses toolbar tools by index with premi(). A scoped
 * RisposteProva answers the message boxes with the replies it is given and records every question
 * in richieste, so the tests can check both the wording and the number of questions.
 * Before-and-after tracce() lists show that refused or cancelled operations leave nothing behind.
 * The Documento cases read each kind's tables and rules through tabelle() and profilo();
 * FINESTRE_FATTURE and FINESTRE_DOCUMENTI give them and the Fatture cases their parameters, and a
 * separate fixture for the accompanying-invoice caption runs once per MOTORI_PROVA engine.
 */
#include "ProvaFatture.h"

#include "ParametriAzienda.h"
#include "PosizioneFinestra.h"

#include <QHeaderView>
#include <QScopeGuard>

#include <QLabel>

#include <algorithm>

namespace {

// A new document saved while four rules fail gets a single refusal that lists every reason, and
// nothing is written; a second round with a party chosen checks the reasons that each row gives.
TEST_P(Documento, ValidazioneElencaIQuattroMotiviENonSalvaNiente) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    ASSERT_TRUE(f.inModifica());
    // Pressing "Nuovo" on an empty table reserves IDDoc 1 at once; the close test below shows that
    // a head row already exists at this point.
    const int id = int(f.ID.toLongLong());
    ASSERT_EQ(id, 1);
    // "Nuovo" gives one item row on the invoice's account, today's dates, zero amounts.
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Nr"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "Tipo"), "1");
    EXPECT_EQ(cella(f.Fg1, 1, "CodConto"), profilo().contoRighe);
    EXPECT_EQ(cella(f.Fg1, 1, "IDDoc"), "1");
    EXPECT_EQ(f.findChild<CasellaData*>("Cal2")->valore(), QDate::currentDate());
    // Text3 is the number box (the tests below read "000001" and "000003" from it); it is not
    // editable on a new document.
    EXPECT_FALSE(casella(f, "Text3")->isEnabled());
    // (A purchase order leaves its expense boxes empty.)
    EXPECT_EQ(casella(f, "Text12")->text().startsWith("€ "), profilo().nuovoImportiAZero);
    // The kind's first import tool that only edit mode offers (the supplier delivery note has
    // none).
    const auto importa = std::find_if(profilo().importazioni.cbegin(), profilo().importazioni.cend(),
                                      [](const FonteImportazione& i) { return i.soloInModifica; });
    // When no import entry is flagged soloInModifica, find_if returns cend, conImporta is false,
    // and both import checks are skipped.
    const bool conImporta = importa != profilo().importazioni.cend();
    if (conImporta)
        EXPECT_TRUE(f.ActiveBar21->Tools(importa->strumento).isEnabled());

    // Removing the only row and writing six characters into Text18 (the transport time) create two
    // of the four reasons; the party and its payment terms are still missing, which gives the
    // other two.
    f.Fg1->RemoveItem(1);
    scrivi(f, "Text18", "12:300");
    // The snapshot taken here must match the one taken after the refused save, which proves the
    // refusal wrote nothing.
    const QStringList prima = tracce();
    // The duplicate tool's state is read before the save so that the check below can show the
    // refusal left it unchanged; strumentoDuplica() of 0 is taken to mean the kind has no such
    // tool.
    const bool duplica = strumentoDuplica() != 0 && f.ActiveBar21->Tools(strumentoDuplica()).isEnabled();
    {
        RisposteProva r;
        // Tool 3 is "Salva". Exactly one recorded request means every reason arrived in a single
        // message box, not one box each.
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        // Each reason ends in CRLF and they come in a fixed order: party, payment, transport time,
        // rows. The party line comes from the profile, so customer and supplier kinds share the
        // expectation.
        EXPECT_EQ(r.richieste[0].testo,
                  profilo().titoloParteMancante +
                      "\r\nNecessaria la Condizione di pagamento\r\n"
                      "Impostare correttamente l'ora trasporto\r\nInserire almeno una riga nel "
                      "documento\r\n");
    }
    EXPECT_EQ(tracce(), prima);
    // The head reserved by "Nuovo" still has no party, so nothing from the refused save reached
    // it.
    EXPECT_EQ(valore(QString("SELECT IDAnagrafica FROM %1 WHERE IDDoc = 1").arg(tabelle().testa)), "<null>");
    // Still editing, every tool as it was: nothing to print yet, the import still offered.
    EXPECT_TRUE(f.inModifica());
    // Tool 3 (save) stays available after a refusal, so the user can correct the reasons and try
    // again.
    EXPECT_TRUE(f.ActiveBar21->Tools(3).isEnabled());
    EXPECT_FALSE(f.ActiveBar21->Tools(6).isEnabled());
    if (strumentoDuplica() != 0) {
        EXPECT_EQ(f.ActiveBar21->Tools(strumentoDuplica()).isEnabled(), duplica);
    }
    if (conImporta) {
        EXPECT_TRUE(f.ActiveBar21->Tools(importa->strumento).isEnabled());
    }

    // A five-character time passes; a text row needs neither VAT code nor account, an item row
    // both, a free-goods row its VAT code, by its row number.
    scrivi(f, "Text18", "12:30");
    // Choosing the party also brings its payment default, which clears two of the earlier reasons;
    // the five-character time written just above clears the third.
    sceltaCliente(f);
    // Tool 0 of the rows bar appends a row; three presses after the removal give three data rows,
    // which is 4 with the header.
    for (int i = 0; i < 3; ++i)
        f.ActiveBar22->Tools(0).trigger();
    ASSERT_EQ(f.Fg1->Rows(), 4);
    // Row 1 becomes a text row and loses its account, row 2 stays an item and loses its account,
    // and row 3 becomes a free-goods row. Only rows 2 and 3 are reported, and the reasons are
    // listed per row, VAT code before account.
    f.Fg1->setValueMatrix(1, f.Fg1->ColIndex("Tipo"), 3);
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("CodConto"), "");
    f.Fg1->setTextMatrix(2, f.Fg1->ColIndex("CodConto"), "");
    f.Fg1->setValueMatrix(3, f.Fg1->ColIndex("Tipo"), 4);
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo,
                  "Inserire il Codice IVA alla riga 2\r\nInserire la Contropartita alla riga "
                  "2\r\nInserire il Codice IVA alla riga 3\r\n");
    }
    // Neither refused save wrote a row to the kind's row table.
    EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1").arg(tabelle().righe)), 0);
    // The OK answers the abandon question that closing in edit mode raises (see the close test).
    RisposteProva r({Messaggi::OK});
    f.close();
}

// On a 1366x768 screen the default geometry fits the usable area and is centred, shows the whole
// toolbar and at least RigheMinime grid rows, and a size the user chooses is restored on the next
// opening.
TEST_P(Fatture, SuUnoSchermo1366x768LaFinestraMostraTuttaLaBarraEQuindiciRigheERicordaLaSuaMisura) {
    // The usable area of a 1366x768 screen under a task bar, less the window frame.
    const QRect area(8, 32, 1366 - 16, 728 - 40);
    EditorDocumento& f = finestra();
    // The usable area and the full screen rectangle are passed separately; the result must lie
    // inside the area.
    const QRect r = PosizioneFinestra::geometriaPredefinita(&f, area, QRect(0, 0, 1366, 728));
    EXPECT_TRUE(area.contains(r));
    // 683 is half of the 1366 width, so the window is centred on the screen to within one pixel.
    EXPECT_NEAR(r.center().x(), 683, 1);
    f.show();
    // The pending events are processed after the resize so the toolbar has laid out its buttons
    // before their geometry is read.
    f.resize(r.size());
    QCoreApplication::processEvents();
    // Every tool on the bar, none in its overflow.
    for (QAction* a : f.ActiveBar21->actions()) {
        // Hidden actions and separators have no button of their own to check.
        if (!a->isVisible() || a->isSeparator())
            continue;
        QWidget* b = f.ActiveBar21->widgetForAction(a);
        ASSERT_NE(b, nullptr) << a->text().toStdString();
        // A button outside the bar's own rectangle would be in the overflow and not on the bar.
        EXPECT_TRUE(b->isVisible() && f.ActiveBar21->rect().contains(b->geometry()))
            << a->text().toStdString();
    }
    const int riga = f.Fg1->verticalHeader()->defaultSectionSize();
    // The viewport height divided by the default row height gives the number of whole rows shown;
    // a 300-pixel viewport with 20-pixel rows, for example, shows 15.
    EXPECT_GE((f.Fg1->viewport()->height()) / riga, PosizioneFinestra::RigheMinime);

    // The size and place the user gives it come back at the next opening.
    f.setGeometry(20, 20, 760, 560);
    // The size is read back after setGeometry, so the comparison uses the size the window actually
    // took.
    const QSize scelta = f.size();
    // Closing stores the geometry, and the new window below reads it when it is shown.
    f.close();
    EditorDocumento* dopo = nuovaFinestra();
    dopo->show();
    EXPECT_EQ(dopo->size(), scelta);
    dopo->close();
    // Removing the settings file keeps the remembered size from affecting the later tests.
    QFile::remove(Impostazioni::percorso("Active/Finestre.ini"));
}

// Cancelling a new invoice that has a party and a row description asks first and, on OK, removes
// everything "Nuovo" and the edits created.
TEST_P(Documento, AnnullaSuUnaNuovaFatturaNonLasciaTracce) {
    // fattura() stores document 7 with the given date and number as the newest invoice.
    fattura(7, QDate(2026, 3, 2), "000003");
    const QStringList prima = tracce();
    EditorDocumento& f = finestra();
    apri(f, 7);
    premi(f, 0);
    // The new document takes the IDDoc after the stored 7.
    ASSERT_EQ(f.ID.toLongLong(), 8);
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titoloDomande());
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
    }
    // The traces were taken before "Nuovo", so equal traces also mean the head reserved for
    // document 8 was removed.
    EXPECT_EQ(tracce(), prima);
    // Back on the newest stored invoice, in browse mode.
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(f.ID.toLongLong(), 7);
    EXPECT_EQ(casella(f, "Text3")->text(), "000003");
    // The grid shows the stored document's single row again, not the edited one.
    EXPECT_EQ(f.Fg1->Rows(), 2);
}

// Every kind: the document date emptied is a reason of the save's refusal and nothing is
// stored; a date typed is stored as typed.
TEST_P(Documento, DataVuotaRifiutataEDigitataSalvataEsatta) {
    fattura(4, QDate(2025, 1, 10), "000005");
    EditorDocumento& f = finestra();
    apri(f, 4);
    // Tool 1 is "Modifica": the stored document enters edit mode.
    premi(f, 1);
    f.show();
    f.activateWindow();
    // The window must be active so that the mouse click and the key events below reach Cal2.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    const QString data = QString("SELECT DataDocumento FROM %1 WHERE IDDoc = 4").arg(tabelle().testa);
    const QStringList prima = tracce();
    QTest::mouseClick(cal2, Qt::LeftButton);
    // Clicking and then pressing Delete empties the date box the way a user would.
    QTest::keyClick(cal2, Qt::Key_Delete);
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        // Only this reason is checked, so the test holds whatever else a given kind requires.
        EXPECT_TRUE(r.richieste[0].testo.contains("Inserire la data del documento\r\n"))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(tracce(), prima);
    // The stored date is still the original one, so the refusal wrote nothing.
    EXPECT_EQ(valore(data), "2025-01-10");

    // The date is typed as dd/MM/yyyy, and Tab moves focus off the box before the save.
    QTest::keyClicks(cal2, "28/02/2025");
    QTest::keyClick(cal2, Qt::Key_Tab);
    // salva() returns the texts of the messages the save raised; an empty list is taken as a save
    // without any message.
    EXPECT_TRUE(salva(f).isEmpty());
    ASSERT_FALSE(f.inModifica());
    EXPECT_EQ(valore(data), "2025-02-28");
    // The date moved within the same year, so the document keeps its number.
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = 4").arg(tabelle().testa)), "000005");
    // No numbering row with a year below 1900 exists after the empty date and the typed one.
    EXPECT_EQ(conta("SELECT Anno FROM TAB_Numerazioni WHERE Anno < 1900"), 0);
}

// A stored document shows what it stored, also where its party's defaults now say otherwise;
// the party picked in edit mode brings its defaults. Steps read the party's name and address
// with the document (the window's list); opening by key looks them up: both show the same.
TEST_P(Documento, UnDocumentoRegistratoMostraIlSuoPagamentoListinoEAgenteNonIPredefinitiDellaParte) {
    using C = CampoDocumento;
    // A kind whose party table is the supplier table swaps the two keys, so its own party is 9 and
    // the other is 1; for customer kinds it is the reverse.
    const bool fornitori = profilo().tabellaParte == "TAB_AnagFornitori";
    // The kind's own party (first of its look-up list, defaults RD, L1 and for customers agent
    // 2) and another one.
    const int parte = fornitori ? 9 : 1, altra = fornitori ? 1 : 9;
    // Terms BB, price list L2 and agent 3 (AG02) differ from the parties' defaults (RD, L1, agent
    // 2), so each box shows whether it came from the document or from the party.
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('BB', 'Bonifico bancario', 1, 0, 0)");
    sql("INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) "
        "VALUES ('L2', 'Listino due', 1, 0, 0)");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente) VALUES (3, 'AG02', 1)");
    const TabelleDocumento t = tabelle();
    // Each call stores a head with BB and L2 and a footer with the given agent and percentages 7
    // and 2.5; for example, id 2 gives date 2026-03-02 and number "000002".
    const auto documento = [&](int id, int anagrafica, const QVariant& agente) {
        sql(QString("INSERT INTO %1 (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                    "CodPagamento, CodListino) VALUES (:id, :t, :a, :d, :n, 'BB', 'L2')")
                .arg(t.testa),
            {{"id", id}, {"t", tipo()}, {"a", anagrafica}, {"d", QDate(2026, 3, id)}, {"n", QString("00000%1").arg(id)}});
        sql(QString("INSERT INTO %1 (IDDoc, IDagente, Perc1, Perc2) VALUES (:id, :ag, 7, 2.5)").arg(t.piede),
            {{"id", id}, {"ag", agente}});
    };
    // A null QVariant of type Int stores NULL as the agent of document 1.
    documento(1, altra, QVariant(QMetaType(QMetaType::Int)));
    documento(2, parte, 3);

    EditorDocumento& f = finestra();
    apri(f, 1);
    // Tool 8 steps to the newer document, so from document 1 it reaches 2, which belongs to the
    // kind's own party.
    premi(f, 8);
    ASSERT_EQ(f.ID.toLongLong(), 2);
    // The address box may break lines with CRLF or LF; the regular expression splits both.
    const auto indirizzo = [&] { return f.testo(C::IndirizzoCliente).split(QRegularExpression("\r?\n")); };
    EXPECT_EQ(f.testo(C::CodiceCliente), QString::number(parte));
    EXPECT_EQ(f.testo(C::NomeCliente), fornitori ? "Bianchi Spa" : "Rossi Srl");
    // Only kinds that have the address box compare it; for the others campo() returns nothing and
    // the check is skipped.
    if (f.campo(C::IndirizzoCliente))
        EXPECT_EQ(indirizzo(), fornitori ? QStringList{"Via Po 3  Torino "}
                                         : QStringList({"Partita IVA: 01234567890", "Via Roma 1 40100 Bologna BO"}));
    EXPECT_EQ(f.testo(C::Pagamento), "BB");
    EXPECT_EQ(f.testo(C::DescrizionePagamento), f.campo(C::DescrizionePagamento) ? "Bonifico bancario" : "");
    EXPECT_EQ(f.testo(C::Listino), f.campo(C::Listino) ? "L2" : "");
    EXPECT_EQ(f.testo(C::DescrizioneListino), f.campo(C::DescrizioneListino) ? "Listino due" : "");
    if (f.campo(C::Agente)) {
        EXPECT_EQ(f.testo(C::Agente), "3");
        EXPECT_EQ(f.testo(C::CodiceAgente), "AG02");
        // 7 is shown as "% 07,00": a two-digit integer part and two decimals after a comma.
        EXPECT_EQ(f.testo(C::Perc1), "% 07,00");
        EXPECT_EQ(f.testo(C::Perc2), "% 02,50");
    }
    // Every box shows the same when the document is opened by key, and again after "Annulla".
    const auto valori = [](EditorDocumento& w) {
        QStringList v;
        for (int c = 0; c <= int(C::BancaliATerra); ++c)
            v << w.testo(C(c));
        return v;
    };
    const QStringList passo = valori(f);
    // A second window opened by key must show what the first reached by stepping.
    EditorDocumento& g = finestra();
    apri(g, 2);
    EXPECT_EQ(valori(g), passo);
    // Edit and then cancel with OK: the cancel must reload exactly the stored values.
    premi(f, 1);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(valori(f), passo);

    // Back to the other party's document: its own name and address, no agent.
    premi(f, 7);
    ASSERT_EQ(f.ID.toLongLong(), 1);
    EXPECT_EQ(f.testo(C::NomeCliente), fornitori ? "Rossi Srl" : "Bianchi Spa");
    EXPECT_EQ(f.testo(C::Pagamento), "BB");
    if (f.campo(C::Agente)) {
        EXPECT_EQ(f.testo(C::Agente), "");
        EXPECT_EQ(f.testo(C::CodiceAgente), "");
    }
    // The party picked in edit mode brings its defaults (into empty boxes only where the kind
    // says so); "Annulla" shows the stored document again.
    premi(f, 1);
    sceltaCliente(f);
    EXPECT_EQ(f.testo(C::CodiceCliente), QString::number(parte));
    EXPECT_EQ(f.testo(C::NomeCliente), fornitori ? "Bianchi Spa" : "Rossi Srl");
    // With predefinitiSoloVuoti the stored BB is kept because the box was not empty; otherwise the
    // party's RD replaces it. Price list L2 and L1 follow the same rule.
    EXPECT_EQ(f.testo(C::Pagamento), profilo().predefinitiSoloVuoti ? "BB" : "RD");
    if (f.campo(C::Listino))
        EXPECT_EQ(f.testo(C::Listino), profilo().predefinitiSoloVuoti ? "L2" : "L1");
    // Agent defaults are checked only for customer kinds.
    if (f.campo(C::Agente) && !fornitori) {
        EXPECT_EQ(f.testo(C::Agente), "2");
        EXPECT_EQ(f.testo(C::CodiceAgente), "AG01");
        EXPECT_EQ(f.testo(C::Perc1), "% 03,00");
        EXPECT_EQ(f.testo(C::Perc2), "% 01,50");
    }
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    // After the cancel, document 1's own party and empty agent are back.
    EXPECT_EQ(f.testo(C::CodiceCliente), QString::number(altra));
    EXPECT_EQ(f.testo(C::NomeCliente), fornitori ? "Rossi Srl" : "Bianchi Spa");
    EXPECT_EQ(f.testo(C::Pagamento), "BB");
    if (f.campo(C::Agente))
        EXPECT_EQ(f.testo(C::Agente), "");
}

TEST_P(Documento, ChiusuraInModificaChiedePrimaDiAbbandonare) {
    QPointer<EditorDocumento> f = nuovaFinestra();
    // With delete-on-close turned off the window survives close(), so the QPointer can still be
    // used to check visibility; the test deletes it at the end.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    premi(*f, 0);
    const QString teste = QString("SELECT IDDoc FROM %1").arg(tabelle().testa);
    // "Nuovo" has already stored one head row.
    ASSERT_EQ(conta(teste), 1);
    {
        // Answering Annulla to the abandon question keeps the window open and still in edit mode.
        RisposteProva r({Messaggi::Annulla});
        f->close();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titoloDomande());
        EXPECT_EQ(r.richieste[0].testo, "Si desidera abbandonare la registrazione?");
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->inModifica());
    {
        RisposteProva r({Messaggi::OK});
        f->close();
        EXPECT_EQ(r.richieste.size(), 1);
    }
    EXPECT_FALSE(f->isVisible());
    // Abandoning with OK also removes the head row "Nuovo" reserved.
    EXPECT_EQ(conta(teste), 0) << "the head never saved goes";
    // In browse mode it closes without a question.
    fattura(3, QDate(2026, 5, 5), "000001");
    // The stored document 3 puts the window in browse mode.
    apri(*f, 3);
    {
        RisposteProva r;
        f->close();
    }
    // Closing in browse mode deletes nothing; document 3 is still the only head.
    EXPECT_EQ(conta(teste), 1);
    delete f.data();
}

TEST_P(Documento, DataInUnAltroAnnoProponeIlNumeroSenzaPrenderlo) {
    const int anno = QDate::currentDate().year();
    fattura(4, QDate(anno, 2, 10), "000005");
    // Next year's counter for this kind's series is 7.
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1) VALUES (:a, 7)").arg(serie()), {{"a", anno + 1}});
    EditorDocumento& f = finestra();
    apri(f, 4);
    premi(f, 1);
    ASSERT_TRUE(f.inModifica());
    auto* cal2 = f.findChild<CasellaData*>("Cal2");
    // The FocusIn event sent directly makes Cal2 record the year it holds on entry, which the
    // window keeps in dataDocXChange.
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(cal2, &entra);
    EXPECT_EQ(f.dataDocXChange, QString::number(anno));

    cal2->impostaValore(QDate(anno, 3, 1));
    EXPECT_EQ(casella(f, "Text3")->text(), "000005") << "same year: nothing proposed";
    // A date in next year proposes that year's counter plus one: 7 + 1 = 8, padded to six digits
    // as "000008". The counter stays at 7 and the stored number at "000005", so the number is only
    // proposed, not taken.
    cal2->impostaValore(QDate(anno + 1, 1, 15));
    EXPECT_EQ(casella(f, "Text3")->text(), "000008");
    EXPECT_EQ(contatore(anno + 1), "7");
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = 4").arg(tabelle().testa)),
              "000005");
    // A year without its numbering row gets the row and the first number.
    cal2->impostaValore(QDate(anno + 3, 1, 15));
    // Three years ahead there is no numbering row, so the first number, "000001", is proposed.
    EXPECT_EQ(casella(f, "Text3")->text(), "000001");
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, IlClienteSceltoPortaPagamentoListinoAgenteEIndirizzo) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    // Text26 is filled before the customer is chosen, to show that choosing one leaves it alone.
    casella(f, "Text26")->setText("Spedizione a parte");
    // Without a customer the imports refuse, each with its own caption.
    {
        RisposteProva r;
        premi(f, 11);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Importazione Ordine");
        EXPECT_EQ(r.richieste[0].intestazione, "Necessario il cliente:");
    }
    QString caption;
    // The callback runs with the look-up browser that the next button opens. It records the
    // browser's title and presses Return on its grid to take the current row.
    Browser::impostaAzioneModale([&](Browser& b) {
        caption = b.windowTitle();
        QTest::keyClick(b.Fg1, Qt::Key_Return);
    });
    // Command1 opens the customer look-up.
    f.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(caption, "Anagrafica Clienti");
    EXPECT_EQ(testo(f, "TextIDAnag"), "1");
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    EXPECT_EQ(testo(f, "Text2").split(QRegularExpression("\r?\n")),
              QStringList({"Partita IVA: 01234567890", "Via Roma 1 40100 Bologna BO"}));
    EXPECT_EQ(testo(f, "Text4"), "RD");
    EXPECT_EQ(testo(f, "Text5"), "Rimessa diretta");
    EXPECT_EQ(testo(f, "Text33"), "L1");
    EXPECT_EQ(testo(f, "Text34"), "Listino base");
    // Text42 is the agent key and Text43 its code; Text40 and Text41 are the agent's percentages,
    // 3 and 1.5, formatted.
    EXPECT_EQ(testo(f, "Text42"), "2");
    EXPECT_EQ(testo(f, "Text43"), "AG01");
    EXPECT_EQ(testo(f, "Text40"), "% 03,00");
    EXPECT_EQ(testo(f, "Text41"), "% 01,50");
    EXPECT_EQ(testo(f, "Text26"), "Spedizione a parte") << "the specific address is not a default";

    // "Scadenzario" opens the customer's instalments by window name.
    struct Scadenzario : FinestraRecord {
        explicit Scadenzario(QN7Form& f) : FinestraRecord(f, "ScadenzarioAttivo") {}
        QString aperto;
        void LOADxLettura(RecordsetPtr RS) override {
            aperto = ID.toString() + ":" + RS->testo("RagioneSociale");
        }
        void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
    };
    QPointer<Scadenzario> scadenzario;
    // registra maps the window name to a factory; the QPointer set inside it becomes null if the
    // window is deleted.
    RegistroFinestre::registra("ScadenzarioAttivo", [&] {
        scadenzario = new Scadenzario(objForm());
        return scadenzario.data();
    });
    premi(f, 32);
    ASSERT_TRUE(scadenzario);
    EXPECT_EQ(scadenzario->aperto, "1:Rossi Srl");
    delete scadenzario.data();

    // Backspace clears a code and its description; in the agent box the percentages go to 0.
    QTest::keyClick(casella(f, "Text4"), Qt::Key_Backspace);
    EXPECT_EQ(testo(f, "Text4"), "");
    EXPECT_EQ(testo(f, "Text5"), "");
    QTest::keyClick(casella(f, "Text42"), Qt::Key_Backspace);
    EXPECT_EQ(testo(f, "Text42"), "");
    EXPECT_EQ(testo(f, "Text43"), "");
    // The agent's first percentage falls back to a plain "0", not a formatted value.
    EXPECT_EQ(testo(f, "Text40"), "0");
    // The payment look-up brings the terms back, with their collection costs.
    scegliPrimaRiga();
    f.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(testo(f, "Text4"), "RD");
    EXPECT_EQ(testo(f, "Text5"), "Rimessa diretta");
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, ImportiEPercentualiSiControllanoEFormattanoERicalcolanoITotali) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    // Writing the cells directly sets the row's taxable 100, tax 22 and total 122, which the
    // footer totals are computed from.
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imponibile"), "100");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imposta"), "22");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Totale"), "122");
    struct Caso {
        const char* casella;
        const char* digitato;
        const char* mostrato;
    };
    // Each case gives the text typed and the text shown afterwards: "abc" becomes zero, and an
    // already formatted "% 05,00" typed again stays the same.
    const Caso casi[] = {
        {"Text12", "abc", "€ 00,00"}, {"Text12", "2", "€ 02,00"},       {"Text36", "2,5", "€ 02,50"},
        {"Text38", "5", "% 05,00"},   {"Text38", "% 05,00", "% 05,00"},
    };
    for (const Caso& c : casi) {
        // SCOPED_TRACE names the box and the input in any failure inside the loop.
        SCOPED_TRACE(std::string(c.casella) + " " + c.digitato);
        scrivi(f, c.casella, QString::fromUtf8(c.digitato));
        EXPECT_EQ(testo(f, c.casella), QString::fromUtf8(c.mostrato));
    }
    // 122 + stamp duty 2 - 5 % of 100: 119, less the advance 2,50.
    EXPECT_EQ(testo(f, "Text6"), "€ 100,00");
    EXPECT_EQ(testo(f, "Text8"), "€ 119,00");
    EXPECT_EQ(testo(f, "Text35"), "€ 116,50");
    // Packages take numbers only.
    scrivi(f, "Text20", "3");
    EXPECT_EQ(testo(f, "Text20"), "3");
    // Appending "x" to "3" empties the whole box rather than just refusing the character.
    QTest::keyClicks(casella(f, "Text20"), "x");
    EXPECT_EQ(testo(f, "Text20"), "");
    // Carriage and transport codes chosen from the list show their meaning; the empty entry
    // empties it.
    auto* combo1 = f.findChild<QComboBox*>("Combo1");
    combo1->setFocus();
    // Two steps down from the empty entry land on "02", and two steps up return to the empty
    // entry, which clears Text15.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(combo1, Qt::Key_Down);
    EXPECT_EQ(combo1->currentText(), "02");
    EXPECT_EQ(testo(f, "Text15"), "Assegnato");
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(combo1, Qt::Key_Up);
    EXPECT_EQ(testo(f, "Text15"), "");
    auto* combo2 = f.findChild<QComboBox*>("Combo2");
    combo2->setFocus();
    // Three steps down Combo2 give a transport code whose meaning in Text19 is "Vettore".
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(combo2, Qt::Key_Down);
    EXPECT_EQ(testo(f, "Text19"), "Vettore");
    // Commission boxes: a number is formatted, other text stays.
    scrivi(f, "Text40", "7");
    EXPECT_EQ(testo(f, "Text40"), "% 07,00");
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, SalvataggioNumeraEMostraLaFatturaNellaListaPrincipale) {
    QPointer<Principale> principale;
    QPointer<EditorDocumento> f;
    // apriDallaPrincipale sets both pointers. Because an ASSERT inside a helper only returns from
    // that helper, HasFatalFailure() stops the test here if one failed.
    apriDallaPrincipale(principale, f);
    ASSERT_FALSE(HasFatalFailure());
    // One row means only the header: the main list starts empty.
    ASSERT_EQ(principale->Fg1->Rows(), 1);

    // "Nuovo" called on the main window opens the editor that f points to, already in edit mode.
    principale->RichiamaNUOVO();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->inModifica());
    sceltaCliente(*f);
    scriviCella(f->Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f->Fg1, 1, "CodIVA", "22");
    f->Fg1->setTextMatrix(1, f->Fg1->ColIndex("Qta"), "1");
    f->Fg1->setTextMatrix(1, f->Fg1->ColIndex("ValoreUnitario"), "100");
    f->Fg1->setTextMatrix(1, f->Fg1->ColIndex("Imponibile"), "100");
    f->Fg1->setTextMatrix(1, f->Fg1->ColIndex("Imposta"), "22");
    f->Fg1->setTextMatrix(1, f->Fg1->ColIndex("Totale"), "122");
    // setTextMatrix writes the cells directly, so Totali() is called to recompute the footer
    // before the save.
    f->Totali();
    {
        RisposteProva r;
        premi(*f, 3);
        // On failure, the text of the unexpected message is printed.
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
    }
    EXPECT_FALSE(f->inModifica());
    const int id = int(f->ID.toLongLong());
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), "1");
    EXPECT_EQ(valore("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}),
              QString::number(tipo()));
    // The first invoice of the year is numbered "000001", and RD comes from the customer's
    // default.
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), "000001");
    EXPECT_EQ(valore("SELECT CodPagamento FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), "RD");
    EXPECT_EQ(valore("SELECT Descrizione FROM VEN_Rows WHERE IDDoc = :id AND IDRiga = 1", {{"id", id}}),
              "Consulenza");
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Footer WHERE IDDoc = :id", {{"id", id}}), 1);
    EXPECT_EQ(casella(*f, "Text3")->text(), "000001");

    // The main list shows it and opens it.
    ASSERT_EQ(principale->Fg1->Rows(), 2);
    EXPECT_EQ(principale->Fg1->TextMatrix(1, principale->Fg1->ColIndex("NumeroDocumento")), "000001");
    f->close();
    // Deferred deletes are delivered now, so the close has fully taken effect before the main list
    // is used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QRect riga = principale->Fg1->visualRect(principale->Fg1->model()->index(0, 0));
    // A click selects the row and a double-click opens its document in the editor.
    QTest::mouseClick(principale->Fg1->viewport(), Qt::LeftButton, {}, riga.center());
    QTest::mouseDClick(principale->Fg1->viewport(), Qt::LeftButton, {}, riga.center());
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(casella(*f, "Text3")->text(), "000001");
    EXPECT_EQ(testo(*f, "Text1"), "Rossi Srl");
    EXPECT_EQ(cella(f->Fg1, 1, "Descrizione"), "Consulenza");

    // "Elimina" of the main window deletes the chosen row's document with its postings and
    // gives its number back.
    {
        RisposteProva r({Messaggi::OK});
        // EliminaRECORD deletes the document of the selected row after its confirmation question.
        principale->EliminaRECORD();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    // The head, its stock movement and its journal entry are all gone.
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", {{"id", id}}), 0);
    // The year's counter goes back from 1 to 0, so the deleted number is free again.
    EXPECT_EQ(contatore(QDate::currentDate().year()), "0");
    EXPECT_EQ(principale->Fg1->Rows(), 1);
    delete f.data();
    delete principale.data();
}

TEST_P(Fatture, SalvataggioFallitoNonScriveNienteELasciaLaFatturaInModifica) {
    // The failing trigger differs by engine: PostgreSQL needs a plpgsql function plus a trigger
    // that calls it, while the other branch raises the error inside the trigger body with
    // RAISE(ABORT).
    const bool pg = db->parametri().motore() == Motore::PostgreSQL;
    if (pg) {
        sql("CREATE FUNCTION rifiuta_piede() RETURNS trigger LANGUAGE plpgsql AS "
            "$$BEGIN RAISE EXCEPTION 'piede rifiutato'; END$$");
        sql("CREATE TRIGGER rifiuta_piede BEFORE INSERT ON VEN_Footer FOR EACH ROW EXECUTE FUNCTION "
            "rifiuta_piede()");
    } else {
        sql("CREATE TRIGGER rifiuta_piede BEFORE INSERT ON VEN_Footer BEGIN SELECT RAISE(ABORT, 'piede "
            "rifiutato'); END");
    }
    // Only the footer insert fails, after the head, the rows and the number have been handled, so
    // the checks below show that the whole save was undone.
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    {
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titoloDomande());
        EXPECT_TRUE(r.richieste[0].testo.contains("piede rifiutato")) << r.richieste[0].testo.toStdString();
        // The message names the window by nomeErrori when the profile sets one, and by
        // nomeFinestra otherwise.
        const QString finestra =
            profilo().nomeErrori.isEmpty() ? profilo().nomeFinestra : profilo().nomeErrori;
        // The text ends with the procedure and form where the error was caught, after the
        // database's own message.
        EXPECT_TRUE(r.richieste[0].testo.endsWith(" in procedure SalvaDati line: 0 of Form " + finestra))
            << r.richieste[0].testo.toStdString();
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows"), 0);
    // The reserved head is still without a party.
    EXPECT_EQ(valore("SELECT IDAnagrafica FROM VEN_Head WHERE IDDoc = 1"), "<null>");
    EXPECT_EQ(contatore(QDate::currentDate().year()), "<null>") << "the number taken went back with the rest";
    EXPECT_TRUE(f.inModifica());
    EXPECT_EQ(testo(f, "Text1"), "Rossi Srl");
    // The number box is empty again, although a number had been taken during the attempt.
    EXPECT_EQ(testo(f, "Text3"), "");
    ASSERT_EQ(f.Fg1->Rows(), 2);
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Consulenza");
    // aggiornamentiLista counts the main-list reloads; a failed save causes none.
    EXPECT_EQ(aggiornamentiLista, 0);

    // With the trigger gone, the same window, still in edit mode, saves normally.
    sql(pg ? "DROP TRIGGER rifiuta_piede ON VEN_Footer" : "DROP TRIGGER rifiuta_piede");
    {
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty());
    }
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = 1"), "000001");
    EXPECT_EQ(valore("SELECT Descrizione FROM VEN_Rows WHERE IDDoc = 1 AND IDRiga = 1"), "Consulenza");
    // The successful save reloads the list exactly once.
    EXPECT_EQ(aggiornamentiLista, 1);
}

// Another workstation adds a column to the document heads while an invoice is in edit mode: its
// "Salva" is a normal save, rows, head, stock movement and journal entry stored once under the
// number it had.
TEST_P(Fatture, SalvaDopoUnaColonnaAggiuntaDaUnAltraPostazione) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    const int id = int(f.ID.toLongLong());
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    // The first save gives the document number "000001" and its postings.
    ASSERT_EQ(salva(f), QStringList());

    premi(f, 1);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza annuale");
    // A second QN7Form on its own connection, from altraPostazione("seconda"), alters the head
    // table while this window is in edit mode.
    QN7Form altra;
    altra.impostaParametri(db->altraPostazione("seconda"));
    altra.EseguiQuery(QString("ALTER TABLE %1 ADD COLUMN ColonnaAltrui SMALLINT").arg(tabelle().testa));
    // Closing that connection and processing events leaves only the editor's session when "Salva"
    // runs.
    Connessioni::chiudi(altra.parametri());
    QCoreApplication::processEvents();

    EXPECT_EQ(salva(f), QStringList());
    EXPECT_FALSE(f.inModifica());
    const Parametri k{{"id", id}};
    // Exactly one head and one footer: the second save did not insert the document again.
    EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1").arg(tabelle().testa)), 1);
    EXPECT_EQ(conta(QString("SELECT IDDoc FROM %1").arg(tabelle().piede)), 1);
    EXPECT_EQ(valore(QString("SELECT NumeroDocumento FROM %1 WHERE IDDoc = :id").arg(tabelle().testa), k), "000001");
    EXPECT_EQ(casella(f, "Text3")->text(), "000001");
    // The counter is still 1, so the second save did not take a new number.
    EXPECT_EQ(contatore(QDate::currentDate().year()), "1");
    // The grid still shows the one edited row after the save reloads it.
    EXPECT_EQ(righeGriglia(f.Fg1), QStringList{"1:Consulenza annuale"});
    EXPECT_EQ(conta(QString("SELECT IDRiga FROM %1 WHERE IDDoc = :id").arg(tabelle().righe), k), 1);
    EXPECT_EQ(valore(QString("SELECT Descrizione FROM %1 WHERE IDDoc = :id").arg(tabelle().righe), k),
              "Consulenza annuale");
    // The stock movement and the journal entry were replaced, not added: one of each.
    EXPECT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", k), 1);
    EXPECT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", k), 1);
}

TEST_P(Fatture, EliminaRifiutaConRateIncassateOCollegamentiEResttuisceIlNumero) {
    const int anno = QDate::currentDate().year();
    fattura(1, QDate(anno, 1, 10), "000001");
    fattura(2, QDate(anno, 1, 11), "000002");
    // The counters of this series and of the other are both at 2.
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1, %2) VALUES (:a, 2, 2)").arg(serie(), altraSerie()),
        {{"a", anno}});
    // Document 1 has an instalment of 122 with 50 already collected; this blocks deletion and
    // makes "Modifica" ask first.
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, ImportoDare, ImportoAvere) "
        "VALUES (1, 1, 1, 1, 122, 50)");
    // A row of document 99 linked to document 2's row 1 makes document 2 a linked document, which
    // the refusal calls a credit note.
    sql("INSERT INTO VEN_Rows (IDDoc, IDRiga, TipoRiga, LinkDocHead, LinkDocRow) VALUES (99, 1, 1, 2, 1)");
    EditorDocumento& f = finestra();
    apri(f, 1);
    {
        RisposteProva r;
        // Tool 2 is "Elimina"; the collected instalment makes it refuse.
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare il documento:");
    }
    {
        // "Modifica" asks first; Cancel keeps browse mode.
        RisposteProva r({Messaggi::Annulla});
        premi(f, 1);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].testo, "Il documento presenta rate chiuse. Proseguire?");
        EXPECT_FALSE(f.inModifica());
    }
    apri(f, 2);
    {
        RisposteProva r;
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare la Fattura:");
        EXPECT_EQ(r.richieste[0].testo, "Esiste una Nota Credito collegata al documento corrente");
    }
    // Removing the linking row lets the deletion of document 2 go through after its confirmation.
    sql("DELETE FROM VEN_Rows WHERE IDDoc = 99");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
    }
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 2"), 0);
    EXPECT_EQ(conta("SELECT IDDoc FROM VEN_Rows WHERE IDDoc = 2"), 0);
    // Deleting "000002", the series' latest number, brings its counter from 2 down to 1, while the
    // other series stays at 2.
    EXPECT_EQ(contatore(anno), "1");
    EXPECT_EQ(
        valore(QString("SELECT %1 FROM TAB_Numerazioni WHERE Anno = :a").arg(altraSerie()), {{"a", anno}}),
        "2");
    EXPECT_EQ(f.ID.toLongLong(), 1) << "the newest left is shown";
    EXPECT_EQ(aggiornamentiLista, 1) << "refusals reload nothing";
}

TEST_P(Fatture, NavigazioneTraLeFattureDallaPiuRecente) {
    fattura(1, QDate(2026, 1, 10), "000001");
    fattura(2, QDate(2026, 2, 10), "000002");
    // Documents 2 and 3 share a date and are still visited in the order 2, 3.
    fattura(3, QDate(2026, 2, 10), "000003");
    // Document 4 has kind 3 and the latest date; if it were in the list, the last step toward
    // newer documents would land on it.
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
        "VALUES (4, 3, 1, :d, '000009')",
        {{"d", QDate(2026, 12, 31)}}); // a delivery note is not in the list
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
        "VALUES (5, :t, 1, :d, '000008')", // nor the other invoice window's documents
        {{"t", altroProfilo().regole.tipoDocumento}, {"d", QDate(2026, 12, 30)}});
    EditorDocumento& f = finestra();
    apri(f, 2);
    // Tool 7 moves to the older document.
    premi(f, 7); // older
    EXPECT_EQ(f.ID.toLongLong(), 1);
    EXPECT_EQ(testo(f, "Text3"), "000001");
    premi(f, 7); // past the oldest: stays
    EXPECT_EQ(f.ID.toLongLong(), 1);
    // Tool 8 moves to the newer one: two steps from document 1 reach 2 and then 3, and a third
    // step stays on 3.
    premi(f, 8);
    premi(f, 8);
    EXPECT_EQ(f.ID.toLongLong(), 3);
    premi(f, 8);
    EXPECT_EQ(f.ID.toLongLong(), 3);
    EXPECT_EQ(cella(f.Fg1, 1, "Descrizione"), "Articolo");
    // In browse mode the grid allows no editing.
    EXPECT_EQ(f.Fg1->Editable(), FlexGrid::flexEDNone) << "browse mode: rows read-only";
}

TEST_P(Fatture, StampaUsaIlFincatoSceltoELoRendePredefinito) {
    const QString cartella = "Rpt/Fincati/" + profilo().cartellaLayout;
    // The four layout files are created empty in the user folder; only their names matter to the
    // combo.
    QDir().mkpath(Impostazioni::percorso(cartella));
    for (const char* nome : {"Base.rpt", "Copia di Base.rpt", "Logo.rpt", "NullaOsta.rpt"}) {
        QFile file(Impostazioni::percorso(cartella + "/" + nome));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString colonna = QString("\"%1\"").arg(profilo().colonnaLayout);
    // An empty string in the series' column of Report_Default means there is no default layout.
    sql(QString("UPDATE Report_Default SET %1 = ''").arg(colonna));
    {
        EditorDocumento& f = finestra();
        // No default: names containing "Null" are left out.
        QStringList voci;
        // The items are sorted before the comparison because this case does not check their order.
        for (int i = 0; i < f.fincati->count(); ++i)
            voci << f.fincati->itemText(i);
        voci.sort();
        EXPECT_EQ(voci, QStringList({"Base.rpt", "Copia di Base.rpt", "Logo.rpt"}));
    }
    // With Base.rpt as the default, the combo holds three entries: Base.rpt first, then Logo.rpt
    // and NullaOsta.rpt.
    sql(QString("UPDATE Report_Default SET %1 = 'Base.rpt'").arg(colonna));
    fattura(5, QDate(2026, 4, 1), "000009");
    EditorDocumento& f = finestra();
    QStringList voci;
    for (int i = 0; i < f.fincati->count(); ++i)
        voci << f.fincati->itemText(i);
    ASSERT_EQ(voci.size(), 3);
    EXPECT_EQ(voci[0], "Base.rpt") << "the default comes first, once";
    voci.sort();
    EXPECT_EQ(voci, QStringList({"Base.rpt", "Logo.rpt", "NullaOsta.rpt"}));

    // Printing lists this invoice alone and keeps the layout as the default, even when the
    // viewer cannot open the (empty) layout file.
    apri(f, 5);
    // A leftover row 77 in Report_IdFatture must not survive printing.
    sql("INSERT INTO Report_IdFatture (IDDoc) VALUES (77)");
    f.fincati->setCurrentIndex(f.fincati->findText("Logo.rpt"));
    {
        RisposteProva r;
        // Tool 6 prints; any messages it raises are recorded here and not checked.
        premi(f, 6);
    }
    EXPECT_EQ(valore(QString("SELECT %1 FROM Report_Default").arg(colonna)), "Logo.rpt");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM Report_IdFatture"), "1");
    EXPECT_EQ(valore("SELECT IDDoc FROM Report_IdFatture"), "5");
}

TEST_P(Fatture, LaComboDeiFincatiSegueLoStrumentoELeEtichetteSonoUnArray) {
    EditorDocumento& f = finestra();
    // Tool 30 is the layout tool, and the combo's enabled state follows it in both directions.
    Strumento& layout = f.ActiveBar21->Tools(30);
    EXPECT_TRUE(layout.isEnabled());
    EXPECT_TRUE(f.fincati->isEnabled());
    layout.setEnabled(false);
    EXPECT_FALSE(f.fincati->isEnabled());
    layout.setEnabled(true);
    // Edit and browse mode leave the layout tool alone.
    premi(f, 0);
    EXPECT_TRUE(layout.isEnabled());
    EXPECT_TRUE(f.fincati->isEnabled());

    // Every caption beside a control is one "Label1", numbered from 0 in order.
    QStringList etichette;
    QList<int> indici;
    // Every label named "Label1" is collected together with its "Index" property.
    for (QLabel* l : f.findChildren<QLabel*>("Label1")) {
        etichette << l->text();
        indici << l->property("Index").toInt();
    }
    std::sort(indici.begin(), indici.end());
    ASSERT_FALSE(indici.isEmpty());
    EXPECT_EQ(indici.first(), 0);
    // Sorted, the indices must run from 0 to count - 1; for example, 40 labels must end at 39.
    EXPECT_EQ(indici.last(), indici.size() - 1);
    for (const char* c : {"Cliente", "Documento del", "Condizione di pagamento", "Righe documento",
                          "Ora trasporto", "Perc 2", "Prov."})
        EXPECT_TRUE(etichette.contains(c)) << c;
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, PagamentoBloccatoDaRateIncassate) {
    fattura(1, QDate(2026, 3, 1), "000001");
    // Document 1's instalment is only partly collected: 50 of 122.
    sql("INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, ImportoDare, ImportoAvere) "
        "VALUES (1, 1, 1, 1, 122, 50)");
    EditorDocumento& f = finestra();
    apri(f, 1);
    {
        // OK answers the "rate chiuse" question, so "Modifica" enters edit mode.
        RisposteProva r({Messaggi::OK});
        premi(f, 1);
    }
    ASSERT_TRUE(f.inModifica());
    bool aperta = false;
    // The callback only marks that the payment look-up opened, and closes it.
    Browser::impostaAzioneModale([&](Browser& b) {
        aperta = true;
        b.close();
    });
    {
        RisposteProva r;
        // Command2 refuses before any look-up opens.
        f.findChild<QPushButton*>("Command2")->click();
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, titolo());
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile modificare la condizione di pagamento:");
        EXPECT_EQ(r.richieste[0].testo,
                  "Alcune rate del documento sono chiuse.\r\nE' possibile utilizzare lo "
                  "scadenziario attivo per riaprire le rate.");
    }
    EXPECT_FALSE(aperta);
    EXPECT_EQ(testo(f, "Text4"), "RD");
    // Once nothing is collected the look-up opens.
    sql("UPDATE Scadenze SET ImportoAvere = 0");
    f.findChild<QPushButton*>("Command2")->click();
    EXPECT_TRUE(aperta);
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, F4SulNomeApreLaSchedaDelClienteEBancheDittaIParametri) {
    QPointer<SchedaParte> scheda;
    // registra ties the customer card's window name to the QPointer; the card's aperte list
    // records "key:name" for each record it loads.
    SchedaParte::registra("AnagraficaClienti", scheda);
    EditorDocumento& f = finestra();
    premi(f, 0);
    // No customer at all: the notice, and no card.
    sql("DELETE FROM TAB_AnagClienti");
    {
        RisposteProva r;
        QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Nessun record");
        EXPECT_EQ(r.richieste[0].intestazione, "Funzione F4:");
        EXPECT_EQ(r.richieste[0].testo, "E' necessario almeno un record in anagrafica");
    }
    // Either no card was created or it opened nothing.
    EXPECT_TRUE(!scheda || scheda->aperte.isEmpty());
    // No customer chosen: the lowest customer key; a chosen customer: that one.
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, CodPagamento) VALUES (1, 'RD')");
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES (7, "
        "'Aldo', 1, 0)");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (7)");
    // With no customer chosen, F4 opens the lowest customer key, 1.
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    // After this choice the window holds customer 7, as the next line asserts.
    sceltaCliente(f);
    ASSERT_EQ(testo(f, "TextIDAnag"), "7");
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    ASSERT_TRUE(scheda);
    EXPECT_EQ(scheda->aperte, QStringList({"1:Rossi Srl", "7:Aldo"}));
    // A card in edit mode keeps its record: F4 on another customer only brings it forward.
    objForm().ButtonModifica(scheda);
    sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) VALUES (8, "
        "'Abete', 1, 0)");
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (8)");
    sceltaCliente(f);
    ASSERT_EQ(testo(f, "TextIDAnag"), "8");
    QTest::keyClick(casella(f, "Text1"), Qt::Key_F4);
    // The card stays on 7 and gains no new entry, although the window now holds 8.
    EXPECT_EQ(scheda->ID.toLongLong(), 7);
    EXPECT_EQ(scheda->aperte, QStringList({"1:Rossi Srl", "7:Aldo"}));
    delete scheda.data();

    // "Seleziona Banca Azienda" opens the company parameters on the company banks.
    QPointer<ParametriAzienda> parametri;
    // The factory captures the QPointer so the test can see the parameters window that Command9
    // opens, and its tab.
    RegistroFinestre::registra("ParametriAzienda", [&] {
        parametri = new ParametriAzienda(objForm());
        return parametri.data();
    });
    f.findChild<QPushButton*>("Command9")->click();
    ASSERT_TRUE(parametri);
    EXPECT_EQ(parametri->SSTab1->currentIndex(), int(ParametriAzienda::BancheDitta));
    delete parametri.data();
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, ErroreNelListinoDiTestaInUnMessaggioSemplice) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    // Without the price-list table, the price-list step of the customer defaults fails.
    sql("DROP TABLE TAB_Listini");
    {
        RisposteProva r;
        sceltaCliente(f);
        ASSERT_EQ(r.richieste.size(), 1);
        const Messaggi::Richiesta& m = r.richieste[0];
        // The error arrives as a plain warning with no title, formatted as "Error ... in procedure
        // Text33_Change of Form <name>".
        EXPECT_EQ(m.tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(m.titolo, "");
        const QString nome = profilo().nomeErrori.isEmpty() ? profilo().nomeFinestra : profilo().nomeErrori;
        EXPECT_TRUE(m.testo.startsWith("Error ")) << m.testo.toStdString();
        EXPECT_TRUE(m.testo.endsWith(") in procedure Text33_Change of Form " + nome))
            << m.testo.toStdString();
    }
    // The handler ends there; the other defaults of the customer still arrive.
    EXPECT_EQ(testo(f, "Text33"), "L1");
    // The price-list description stays empty because the handler stopped before filling it.
    EXPECT_EQ(testo(f, "Text34"), "");
    EXPECT_EQ(testo(f, "Text4"), "RD");
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Fatture, PrimaFatturaDellAnnoPrendeIlNumeroDellaSuaSerieERegistraConLeSueCausali) {
    const int anno = QDate::currentDate().year();
    // The other window's kind has its own counter at 41 this year and a document numbered 41.
    sql(QString("INSERT INTO TAB_Numerazioni (Anno, %1, %2) VALUES (:a, 0, 41)").arg(serie(), altraSerie()),
        {{"a", anno}});
    sql("INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento) "
        "VALUES (9, :t, 1, :d, '000041')",
        {{"t", altroProfilo().regole.tipoDocumento}, {"d", QDate(anno, 1, 2)}});

    EditorDocumento& f = finestra();
    premi(f, 0);
    const int id = int(f.ID.toLongLong());
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    // The first pass is the first save; the second re-saves the same document after "Modifica".
    // Both must keep "000001" with the counter at 1, and must leave one stock movement and one
    // journal entry.
    for (int volta = 0; volta < 2; ++volta) {
        SCOPED_TRACE(volta);
        if (volta == 1)
            premi(f, 1); // a later save of the same document
        RisposteProva r;
        premi(f, 3);
        EXPECT_TRUE(r.richieste.isEmpty())
            << (r.richieste.isEmpty() ? "" : r.richieste[0].testo.toStdString());
        EXPECT_FALSE(f.inModifica());

        const Parametri k{{"id", id}};
        EXPECT_EQ(valore("SELECT TipoDocumento FROM VEN_Head WHERE IDDoc = :id", k), QString::number(tipo()));
        EXPECT_EQ(valore("SELECT NumeroDocumento FROM VEN_Head WHERE IDDoc = :id", k), "000001");
        EXPECT_EQ(contatore(anno), "1");
        EXPECT_EQ(valore(QString("SELECT %1 FROM TAB_Numerazioni WHERE Anno = :a").arg(altraSerie()),
                         {{"a", anno}}),
                  "41");
        // When tipo() is 22 the 22_FattureAccompagnatorie column is this kind's own counter and
        // reads 1; otherwise it is the other window's counter, still at 41.
        const bool accompagnatoria = tipo() == 22;
        EXPECT_EQ(valore("SELECT \"22_FattureAccompagnatorie\" FROM TAB_Numerazioni WHERE Anno = :a",
                         {{"a", anno}}),
                  accompagnatoria ? "1" : "41");
        // One stock movement, numbered like the document; only the invoice records its time.
        ASSERT_EQ(conta("SELECT IDMovMag FROM MAG_Head WHERE IDDoc = :id", k), 1);
        EXPECT_EQ(valore("SELECT CodCausale FROM MAG_Head WHERE IDDoc = :id", k), "VEND");
        EXPECT_EQ(valore("SELECT NumDoc FROM MAG_Head WHERE IDDoc = :id", k), "000001");
        // UltimaModifica is null exactly when the kind is the accompanying one.
        EXPECT_EQ(valore("SELECT UltimaModifica FROM MAG_Head WHERE IDDoc = :id", k) == "<null>",
                  accompagnatoria);
        // One journal entry with the kind's reason.
        ASSERT_EQ(conta("SELECT IDPrimaNota FROM PrimaNota_Head WHERE IDDoc = :id", k), 1);
        EXPECT_EQ(valore("SELECT CodCausale FROM PrimaNota_Head WHERE IDDoc = :id", k),
                  accompagnatoria ? "FA" : "FE");
        EXPECT_EQ(valore("SELECT NumeroDocumento FROM PrimaNota_Head WHERE IDDoc = :id", k), "000001");
    }
}

TEST_P(Fatture, TotaliConSpeseBolliScontoEAcconto) {
    // A VAT code for stamp duty is set; the expected VAT below still comes from the row and the
    // expenses only.
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    EditorDocumento& f = finestra();
    premi(f, 0);
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imponibile"), "100");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Imposta"), "22");
    f.Fg1->setTextMatrix(1, f.Fg1->ColIndex("Totale"), "122");
    // Expenses Text13 2,5 and Text37 7,5, discount Text38 10 % and Text39 1, stamp duty Text12 2,
    // advance Text36 50.
    for (auto [c, v] : {std::pair{"Text13", "2,5"}, std::pair{"Text37", "7,5"}, std::pair{"Text38", "10"},
                        std::pair{"Text39", "1"}, std::pair{"Text12", "2"}, std::pair{"Text36", "50"}})
        scrivi(f, c, v);
    // Expenses 10 with their VAT 2,20; discount 1 + 10 % of 100; stamp duty 2.
    EXPECT_EQ(testo(f, "Text6"), "€ 110,00");
    EXPECT_EQ(testo(f, "Text7"), "€ 24,20");
    // Worked: 110 + 24,20 + 2 - 1 - 10 = 125,20; less the advance of 50, Text35 is 75,20.
    EXPECT_EQ(testo(f, "Text8"), "€ 125,20");
    EXPECT_EQ(testo(f, "Text35"), "€ 75,20");
    RisposteProva r({Messaggi::OK});
    f.close();
}

// Terms with collection costs 5 chosen through the look-up, then "Salva" at once: the totals
// shown, stored, posted and planned all hold the costs and their VAT.
TEST_P(Fatture, LeSpeseDellaCondizioneSceltaEntranoNeiTotaliSalvati) {
    sql("UPDATE TAB_ParametriAzienda SET CodIVABolli = '22'");
    // Terms RB2 have two instalments and collection costs of 5.
    sql("INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate, SpeseIncasso, "
        "TipoGestioneIva) VALUES ('RB2', 'Ri.Ba. 30/60', 2, 5, 0)");
    // Instalment n falls due after 30 * n days: 30 and 60.
    for (int n : {1, 2})
        sql("INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
            "IDTipologiaPagamento) VALUES ('RB2', :n, :g, 0, 4)",
            {{"n", n}, {"g", 30 * n}});
    EditorDocumento& f = finestra();
    premi(f, 0);
    sceltaCliente(f);
    scriviCella(f.Fg1, 1, "Descrizione", "Consulenza");
    scriviCella(f.Fg1, 1, "CodIVA", "22");
    scriviCella(f.Fg1, 1, "Qta", "1");
    scriviCella(f.Fg1, 1, "ValoreUnitario", "100");
    // Before the terms are chosen the total is 100 + 22 VAT.
    ASSERT_EQ(testo(f, "Text8"), "€ 122,00");
    scegliPrimaRiga();
    f.findChild<QPushButton*>("Command2")->click();
    ASSERT_EQ(testo(f, "Text4"), "RB2");
    // The costs of the chosen terms appear formatted in Text13.
    EXPECT_EQ(testo(f, "Text13"), "€ 05,00");
    // Taxable 100 + costs 5, VAT 22 + 1,10.
    EXPECT_EQ(testo(f, "Text8"), "€ 128,10");
    ASSERT_EQ(salva(f), QStringList());
    const Parametri p{{"id", f.ID.toLongLong()}};
    // With no advance, the amount to pay equals the document total: 105 + 23,10 = 128,10.
    for (auto [colonna, atteso] : {std::pair{"TotImponibile", 105.0}, std::pair{"TotImposta", 23.10},
                                   std::pair{"TotDocumento", 128.10}, std::pair{"TotDaPagare", 128.10}})
        EXPECT_NEAR(valore(QString("SELECT %1 FROM VEN_Head WHERE IDDoc = :id").arg(colonna), p).toDouble(),
                    atteso, 1e-9)
            << colonna;
    // The journal entry's debit less credit for this document is the whole 128,10.
    EXPECT_NEAR(valore("SELECT c.ImportoDare - c.ImportoAvere FROM PrimaNota_Cont c JOIN PrimaNota_Head h "
                       "ON h.IDPrimaNota = c.IDPrimaNota WHERE h.IDDoc = :id",
                       p)
                    .toDouble(),
                128.10, 1e-9);
    // 128,10 split over two instalments gives 64,05 each.
    for (int n : {1, 2})
        EXPECT_NEAR(valore("SELECT ImportoDare FROM Scadenze WHERE IDDoc = :id AND TipoAnagrafica = 1 AND "
                           "NrRata = :n",
                           {{"id", f.ID.toLongLong()}, {"n", n}})
                        .toDouble(),
                    64.05, 1e-9)
            << n;
}

TEST_P(Fatture, NuovoDaDuplicazioneSegueLaRegolaDelleProvvigioni) {
    EditorDocumento& f = finestra();
    premi(f, 0);
    casella(f, "Text40")->setText("7");
    casella(f, "Text12")->setText("3");
    // NUOVO(true) starts a new document as a duplicate of the one shown.
    f.NUOVO(true);
    // riformattaProvvigioniDuplicando decides whether the typed "7" is reformatted as "% 07,00" in
    // the duplicate.
    EXPECT_EQ(testo(f, "Text40"), profilo().riformattaProvvigioniDuplicando ? "% 07,00" : "7");
    EXPECT_EQ(testo(f, "Text12"), "3") << "the footer amounts of a duplicate stay as shown";
    RisposteProva r({Messaggi::OK});
    f.close();
}

TEST_P(Documento, LeRigheMostranoIlTipoPerNomeELaDescrizioneIntera) {
    fattura(5, QDate(2026, 4, 1), "000009");
    const QString righe = tabelle().righe;
    // Row 2 is a text row (kind 3) with a long description, and row 3 a service row (kind 2).
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, Descrizione, Qta) VALUES (5, 2, 3, "
                "'Consegna entro fine mese presso il magazzino di via Roma', 0)")
            .arg(righe));
    sql(QString("INSERT INTO %1 (IDDoc, IDRiga, TipoRiga, CodArt, Descrizione, Qta, ValoreUnitario, CodIVA) "
                "VALUES (5, 3, 2, 'S1', 'Servizio di installazione e collaudo', 1, 36.6, '22')")
            .arg(righe));
    EditorDocumento& f = finestra();
    FlexGrid* g = f.Fg1;
    // intere checks with cellaIntera that each data row's cell is shown whole; on failure it
    // prints the model text, where grid row r is model row r - 1.
    const auto intere = [g](const char* colonna) {
        for (int r = 1; r < g->Rows(); ++r)
            EXPECT_TRUE(cellaIntera(g, r, g->ColIndex(colonna)))
                << colonna << " " << r << " " << g->model()->index(r - 1, g->ColIndex(colonna)).data().toString().toStdString();
    };
    apri(f, 5);
    ASSERT_EQ(g->Rows(), 4);
    // The Tipo column shows the kind by name ("Articolo"), not by its number.
    EXPECT_EQ(g->model()->index(0, g->ColIndex("Tipo")).data().toString(), "Articolo");
    intere("Tipo");
    intere("Descrizione");
    // The same holds in edit mode; "Annulla" then leaves it.
    premi(f, 1);
    intere("Tipo");
    intere("Descrizione");
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }

    // A new document: its first row's kind, then a description as long as a user types one.
    premi(f, 0);
    ASSERT_EQ(g->Rows(), 2);
    intere("Tipo");
    scriviCella(g, 1, "Descrizione", "Fornitura di materiale elettrico per cantiere");
    intere("Descrizione");
    // A text row added from the rows toolbar shows its kind whole too.
    f.ActiveBar22->Tools(0).trigger();
    // The added row is made a text row, and FormatGRID redoes the grid's layout before the check.
    g->setValueMatrix(2, g->ColIndex("Tipo"), 3);
    f.FormatGRID();
    intere("Tipo");
    RisposteProva r({Messaggi::OK});
    premi(f, 4);
}

TEST_P(Documento, SenzaFincatoRicordatoProponeQuelloDelTipoNonIlPrimoDellaCartella) {
    // The kind's folder as shipped (the offer's and the order's detail prints sort before
    // their own layout), and a file that sorts before them all.
    const QString cartella = "Rpt/Fincati/" + profilo().cartellaLayout;
    // The shipped runtime folder lists the kind's .rpt files as they come with the program.
    const QStringList spediti = QDir(QStringLiteral(QG_RUNTIME_DIR "/") + cartella).entryList({"*.rpt"}, QDir::Files);
    ASSERT_TRUE(spediti.contains(profilo().layoutProprio)) << profilo().layoutProprio.toStdString();
    QStringList copiati;
    // Only files the user folder lacks are copied, and each copy is remembered so it can be
    // removed afterwards.
    for (const QString& s : spediti)
        if (!QFile::exists(Impostazioni::percorso(cartella + "/" + s))) {
            ASSERT_TRUE(copiaModello(cartella + "/" + s));
            copiati << s;
        }
    // "Aaa.rpt" sorts before every shipped name, so a combo that took the first file would show
    // it.
    QFile altro(Impostazioni::percorso(cartella + "/Aaa.rpt"));
    ASSERT_TRUE(altro.open(QIODevice::WriteOnly));
    altro.close();
    copiati << "Aaa.rpt";
    // The scope guard removes the copies and Aaa.rpt on every exit, including a failed ASSERT.
    const auto pulizia = qScopeGuard([&] {
        for (const QString& s : copiati)
            QFile::remove(Impostazioni::percorso(cartella + "/" + s));
    });
    const QString colonna = QString("\"%1\"").arg(profilo().colonnaLayout);
    const auto voci = [](EditorDocumento& f) {
        QStringList l;
        for (int i = 0; i < f.fincati->count(); ++i)
            l << f.fincati->itemText(i);
        return l;
    };

    sql(QString("UPDATE Report_Default SET %1 = ''").arg(colonna));
    {
        EditorDocumento& f = finestra();
        // With no remembered layout, the kind's own file is current and first, not Aaa.rpt.
        EXPECT_EQ(f.fincati->currentText(), profilo().layoutProprio);
        const QStringList l = voci(f);
        EXPECT_EQ(l.first(), profilo().layoutProprio);
        // Every shipped file and Aaa.rpt appear exactly once.
        for (const QString& s : spediti + QStringList{"Aaa.rpt"})
            EXPECT_EQ(l.count(s), 1) << s.toStdString();
    }
    // A layout remembered for the series comes first, whichever it is.
    sql(QString("UPDATE Report_Default SET %1 = 'Aaa.rpt'").arg(colonna));
    EditorDocumento& f = finestra();
    // The remembered layout wins; the kind's own file is still listed once.
    EXPECT_EQ(f.fincati->currentText(), "Aaa.rpt");
    EXPECT_EQ(voci(f).count(profilo().layoutProprio), 1);
}

FINESTRE_FATTURE(Fatture);
FINESTRE_DOCUMENTI(Documento);

// The accompanying invoices' caption rule, and the window as the main window opens it.
class FattureAccompagnatorieProva : public ProvaFinestre {
protected:
    // The registry is cleared before the base teardown, because the factories registered in a test
    // capture its locals by reference.
    void TearDown() override {
        RegistroFinestre::azzera();
        ProvaFinestre::TearDown();
    }
    // parametro writes VisualizzaDispComplMenu, the company parameter the caption reads.
    void parametro(int v) {
        form.EseguiQuery("UPDATE TAB_ParametriAzienda SET VisualizzaDispComplMenu = :v", {{"v", v}});
    }
};

TEST_P(FattureAccompagnatorieProva, LaCaptionSegueIlParametroENeIntitolaIMessaggi) {
    parametro(0);
    // 0 gives "Fatture accompagnatorie" and 1 gives "Ricevute fiscali", read from the table at
    // each call.
    EXPECT_EQ(CaptionFatAcc(form), "Fatture accompagnatorie");
    parametro(1);
    EXPECT_EQ(CaptionFatAcc(form), "Ricevute fiscali") << "read afresh at each call";

    // The product name is set before Principale is built.
    NomeProdotto = "Corvella";
    QPointer<Principale> principale = new Principale();
    QPointer<FattureAccompagnatorie> f;
    RegistroFinestre::registra("FattureAccompagnatorie", [&] {
        f = new FattureAccompagnatorie(objForm());
        return f.data();
    });
    // Nodo("FatAcc") finds the menu node, whose text follows the parameter as read when the main
    // window was built.
    QTreeWidgetItem* nodo = principale->Nodo("FatAcc");
    ASSERT_TRUE(nodo);
    EXPECT_EQ(nodo->text(0), "Ricevute fiscali");
    principale->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(principale));
    // The parent is expanded and the list scrolled so the node has a visible rectangle to click.
    nodo->parent()->setExpanded(true);
    principale->TreeView1->scrollToItem(nodo);
    const QPoint centro = principale->TreeView1->visualItemRect(nodo).center();
    QTest::mouseClick(principale->TreeView1->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(principale->TreeView1->viewport(), Qt::LeftButton, {}, centro);
    // "Nuovo" on the main window acts on the accompanying-invoice window that the double-click
    // opened.
    principale->RichiamaNUOVO();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "Ricevute fiscali");
    // Without rows the save is refused, and the refusal's title is the caption.
    f->Fg1->RemoveItem(1);
    {
        RisposteProva r;
        premi(*f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Ricevute fiscali");
    }
    {
        RisposteProva r({Messaggi::OK});
        premi(*f, 4);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Ricevute fiscali");
        EXPECT_EQ(r.richieste[0].testo, "Si desidera annullare l'operazione?");
    }
    // The main window keeps the caption it read at its load.
    parametro(0);
    // Changing the parameter afterwards leaves the main window's caption as it was.
    EXPECT_EQ(principale->captionFatAcc(), "Ricevute fiscali");
    delete f.data();
    delete principale.data();
}

// The accompanying-invoice fixture is instantiated once per database engine.
MOTORI_PROVA(FattureAccompagnatorieProva);

} // namespace
