/*
 * Drives the AnagraficaAgenti window end to end on a test database through the ProvaPagamenti
 * fixture: creating and editing an agent, refusing duplicate or missing codes, abandoning a new
 * record, deleting only unused agents, and printing the agent sheet to PDF. Tests seed rows with
 * `sql`, press toolbar tools with `premi`, type with `scrivi`, and check the tables with `valore`
 * and `conta`. A `RisposteProva` in scope records every message box raised and answers it with the
 * replies it was given. In these tests the tools are 0 new, 1 edit, 2 delete, 3 save, 4 abandon
 * and 6 print.
 */
#include "ProvaPagamenti.h"

#include "AnagraficaAgenti.h"
#include "DocumentoReport.h"
#include "Globali.h"
#include "Report.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Tipo = Messaggi::Tipo;

class Agenti : public ProvaPagamenti {
protected:
    // Seeds one agent across both tables, flagged `Agente = 1` in Parma, with sub-agent 'nessuno'
    // and percentages 5 and 2.5. The second test reads these values back as "nessuno" and "%
    // 05,00".
    void agente(int id, const QString& codice, const QString& nome) {
        sql("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente, Citta) VALUES (:id, :c, 1, "
            "'Parma')",
            {{"id", id}, {"c", codice}});
        sql("INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione, SubAgente, Perc1, Perc2) "
            "VALUES (:id, :n, 'nessuno', 5, 2.5)",
            {{"id", id}, {"n", nome}});
    }
    // The window on a stored agent, as the main window opens it.
    static void apri(AnagraficaAgenti& f, int id) {
        // `ID` is set first because the window keys its record on it, and the query binds the same
        // id as `:ID`.
        f.ID = id;
        objForm().RSxModifica(&f,
                              "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagAgenti ON "
                              "TAB_Anagrafiche.IDAnagrafica = TAB_AnagAgenti.IDAnagrafica WHERE "
                              "TAB_Anagrafiche.IDAnagrafica = :ID",
                              {{"ID", id}});
    }
    // The print tool's enabled state stands for whether a stored record is being shown and not
    // edited.
    static bool stampa(AnagraficaAgenti& f) { return f.ActiveBar21->Tools(6).isEnabled(); }
};

TEST_P(Agenti, NuovoAgenteSalvaParteERuoloInsieme) {
    AnagraficaAgenti f(objForm());
    // "New" reserves the next id at once, with its name still empty. The id field shows it and
    // cannot be edited.
    premi(f, 0);
    ASSERT_TRUE(f.isVisible());
    EXPECT_TRUE(f.inModifica());
    EXPECT_FALSE(stampa(f));
    EXPECT_EQ(f.ID.toLongLong(), 1);
    EXPECT_EQ(f.Text5->text(), "1");
    EXPECT_FALSE(f.Text5->isEnabled());
    // Percentages are shown masked as "% NN,NN" with a comma decimal separator.
    EXPECT_EQ(f.Text3->text(), "% 00,00");
    EXPECT_EQ(f.Text4->text(), "% 00,00");
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "<null>");

    scrivi(f, "Text1", "AG1");
    scrivi(f, "Text2", "Mario Rossi");
    scrivi(f, "Text16", "Zona Nord - Bianchi");
    scrivi(f, "Text3", "12");
    EXPECT_EQ(f.Text3->text(), "% 12,00");
    // Non-numeric input falls back to zero instead of keeping the earlier text.
    scrivi(f, "Text4", "abc");
    EXPECT_EQ(f.Text4->text(), "% 00,00");
    scrivi(f, "Text4", "3,5");
    scrivi(f, "Text10", "Modena");
    scrivi(f, "Text14", "rossi@example.it");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_TRUE(stampa(f));
    EXPECT_EQ(valore("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "AG1");
    EXPECT_EQ(valore("SELECT Agente FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "1");
    EXPECT_EQ(valore("SELECT Citta FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "Modena");
    EXPECT_EQ(valore("SELECT E_mail FROM TAB_Anagrafiche WHERE IDAnagrafica = 1"), "rossi@example.it");
    EXPECT_EQ(valore("SELECT Descrizione FROM TAB_AnagAgenti WHERE IDAnagrafica = 1"), "Mario Rossi");
    EXPECT_EQ(valore("SELECT SubAgente FROM TAB_AnagAgenti WHERE IDAnagrafica = 1"), "Zona Nord - Bianchi");
    // `GetValore` is used here to compare the stored percentages as numbers, so "3,5" is checked
    // as 3.5.
    EXPECT_DOUBLE_EQ(form.GetValore("SELECT Perc1 FROM TAB_AnagAgenti", "Perc1").toDouble(), 12);
    EXPECT_DOUBLE_EQ(form.GetValore("SELECT Perc2 FROM TAB_AnagAgenti", "Perc2").toDouble(), 3.5);
    EXPECT_EQ(f.Text4->text(), "% 03,50");
    // The fixture's counter shows that one save triggers exactly one list refresh.
    EXPECT_EQ(aggiornamentiLista, 1);

    // A stored agent saved with its own code; "Modifica" takes "Stampa" away.
    premi(f, 1);
    EXPECT_FALSE(stampa(f));
    scrivi(f, "Text2", "Mario Rossi jr");
    premi(f, 3);
    EXPECT_FALSE(f.inModifica());
    EXPECT_EQ(valore("SELECT Descrizione FROM TAB_AnagAgenti WHERE IDAnagrafica = 1"), "Mario Rossi jr");
    // Saving an edited agent updates its row in place, so no second record appears.
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 1);
}

TEST_P(Agenti, CodiceGiaPresenteInQualsiasiMaiuscolo) {
    agente(1, "AG1", "Mario Rossi");
    AnagraficaAgenti f(objForm());
    apri(f, 1);
    EXPECT_EQ(f.Text1->text(), "AG1");
    EXPECT_EQ(f.Text16->text(), "nessuno");
    EXPECT_EQ(f.Text3->text(), "% 05,00");
    EXPECT_EQ(f.Text10->text(), "Parma");

    premi(f, 0);
    // The stored agent holds id 1, so the new one reserves 2.
    const int nuovo = f.ID.toInt();
    EXPECT_EQ(nuovo, 2);
    // "ag1" is refused like "AG1", so the duplicate check ignores case. An empty code gets its own
    // message.
    for (const char* codice : {"ag1", "AG1", ""}) {
        SCOPED_TRACE(codice);
        scrivi(f, "Text1", codice);
        // Declared inside the loop so each attempt records its own message boxes, none of them
        // answered.
        RisposteProva r;
        premi(f, 3);
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].tipo, Tipo::Box);
        EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Agenti");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        EXPECT_EQ(r.richieste[0].testo,
                  *codice ? "Il Codice Agente inserito esiste già.\r\n" : "Necessario il Codice agente\r\n");
        EXPECT_TRUE(f.inModifica());
        EXPECT_FALSE(stampa(f)); // a refused save leaves it off, as in edit mode
    }
    // Refused saves write no agent row, though the reserved anagraphic row stays.
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagAgenti"), 1);

    // Abandoning the new agent removes its reserved row; the stored one is shown again.
    {
        // OK confirms the abandon question, which deletes the reserved row and reloads the stored
        // agent.
        RisposteProva r({Messaggi::OK});
        premi(f, 4);
    }
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 1);
    EXPECT_EQ(f.Text1->text(), "AG1");
    EXPECT_TRUE(stampa(f));

    // Closing while a new agent is edited does the same.
    premi(f, 0);
    // The reserved row is visible at once as a second anagraphic record.
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 2);
    {
        RisposteProva r({Messaggi::OK});
        // Closing asks the same abandon question, and OK removes the reservation.
        f.close();
        EXPECT_EQ(r.richieste[0].testo, "Si desidera abbandonare la registrazione?");
    }
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche"), 1);
}

TEST_P(Agenti, EliminazioneSoloSeNessunDocumentoLoNomina) {
    agente(1, "AG1", "Mario Rossi");
    agente(2, "AG2", "Luigi Verdi");
    // A document footer naming agent 1 is what makes it undeletable.
    sql("INSERT INTO VEN_Footer (IDDoc, IDagente) VALUES (10, 1)");
    // A customer's default agent does not keep the agent.
    sql("INSERT INTO TAB_AnagClienti (IDAnagrafica, IDagente) VALUES (5, 2)");
    AnagraficaAgenti f(objForm());
    apri(f, 1);
    {
        RisposteProva r;
        premi(f, 2); // refused before any question
        ASSERT_EQ(r.richieste.size(), 1);
        EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Agenti");
        EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile eliminare l'Agente:");
        EXPECT_EQ(r.richieste[0].testo, "Risulta essere utilizzato nel ciclo attivo");
    }
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagAgenti"), 2);

    apri(f, 2);
    {
        // Annulla answers the confirmation, so nothing is deleted.
        RisposteProva r({Messaggi::Annulla});
        premi(f, 2);
        EXPECT_EQ(r.richieste[0].testo, "Confermi la cancellazione?");
        EXPECT_EQ(r.richieste[0].titolo, "Anagrafica Agenti");
    }
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagAgenti"), 2);
    {
        RisposteProva r({Messaggi::OK});
        premi(f, 2);
    }
    // Deletion removes the agent from both tables, and the window moves on to the agent that
    // remains.
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_AnagAgenti WHERE IDAnagrafica = 2"), 0);
    EXPECT_EQ(conta("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 2"), 0);
    EXPECT_EQ(f.Text1->text(), "AG1");
}

TEST_P(Agenti, SchedaAgenteStampataInPdf) {
    agente(1, "AG1", "Mario Rossi");
    agente(2, "AG2", "Luigi Verdi");
    AnagraficaAgenti f(objForm());
    apri(f, 2);
    ASSERT_TRUE(stampa(f));
    RisposteProva r;
    premi(f, 6);
    // `aperta` hands back the report viewer the print opened, so the test can inspect its
    // document.
    Report* viewer = Report::aperta();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->documento(), nullptr);
    // The sheet covers only the agent on screen, one row, and carries its code.
    EXPECT_EQ(viewer->documento()->numeroRighe(), 1);
    EXPECT_TRUE(viewer->documento()->html().contains("Luigi Verdi"));
    EXPECT_FALSE(viewer->documento()->html().contains("Mario Rossi"));
    EXPECT_TRUE(viewer->documento()->html().contains("Cod. Agente: AG2"));
    EXPECT_EQ(viewer->windowTitle(), "Scheda Agenti");
    QTemporaryDir cartella;
    // The file dialog is replaced by a callback that returns a path in the temporary folder, so
    // the export runs unattended.
    Report::impostaSceltaFilePdf([&](const QString&) { return cartella.filePath("agente.pdf"); });
    viewer->Esporta->trigger();
    QFile pdf(cartella.filePath("agente.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes "%PDF-".
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // Printing and exporting raise no message box.
    EXPECT_TRUE(r.richieste.isEmpty());
}

MOTORI_PROVA(Agenti);

} // namespace
