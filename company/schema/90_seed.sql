-- Data every new company database starts with.

-- The single row of company parameters: empty texts, item codes up to 25 characters,
-- every year of documents in the lists, every option off.
-- The account-code pattern matches the two accounts below, which lock it while they exist.
INSERT INTO TAB_ParametriAzienda (RagioneSociale, RagioneSociale2, PartitaIva, CodiceFiscale, Indirizzo, Cap, Citta, Provincia, Telefono, telefono2, Fax, E_mail, Internet, Ragionesociale1, RagioneSociale21, Indirizzo1, Cap1, Citta1, Provincia1, telefono1, telefono21, Fax1, E_mail1, PrefNumFattura, SufNumFattura, CodIVABolli, LUNCODICEARTICOLO, MaskConto, AnniInLinea, Decimali4ValUnit, ScontrinoIvato, GestisceGerarchiaArticoli, VisualizzaDispComplMenu, FlagNumerazioneDistinteEFFAuto, NrColliAutomatico, ControlliFattoConv, AbilitaVariante, CreaAutomPC)
VALUES ('', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '25', '#.###', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

-- Monthly VAT settlement.
INSERT INTO SCAD_ParametriIVA (IVATrimestrale) VALUES (0);

-- No print layout chosen yet, except the accompanying invoices': they print from the invoices'
-- folder, where their own layout comes after the plain invoice's.
INSERT INTO Report_Default ("1_Offerte", "2_OrdiniDaCliente", "3_DDTEmessi", "4_FattureEmesse", "22_FattureAccompagnatorie", "5_NoteCredito", "11_OrdiniAFornitore", "13_DDTAFornitore")
VALUES ('', '', '', '', 'FatturaAccompagnatoria.rpt', '', '', '');

-- Payment types. Type 2 is the one given to instalments paid at once and to credit-note
-- instalments. The instalment windows find a type by its description, so descriptions are
-- distinct.
INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (1, 'Contanti');

INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (2, 'Rimessa diretta');

INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (3, 'Bonifico bancario');

INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (4, 'Ricevuta bancaria');

INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (5, 'Assegno');

INSERT INTO TAB_TipologiePagamento (IDTipologiaPagamento, Descrizione) VALUES (6, 'Carta di credito');

-- The two accounts the documents post to: customers (debit of issued invoices and credit
-- notes) and suppliers (credit of received invoices and credit notes). Both are
-- sub-accounts (TipoConto 0), the only level rows and journal lines accept.
INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto, TipoCliFor) VALUES ('1.001', 'Clienti', 0, 1);

INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto, TipoCliFor) VALUES ('2.001', 'Fornitori', 0, 2);

-- Stock reasons. CodBollettario 1 (loads) and 2 (unloads) are the reasons a manual stock
-- movement may use. The others are written only by the documents and by the
-- bill-of-materials explosion.
INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('CAR', 'Carico di magazzino', 1);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('CPF', 'Carico prodotto finito', 1);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('SCAR', 'Scarico di magazzino', 2);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('SCON', 'Vendita al banco', 2);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('ACQ', 'Acquisto da fornitore', 0);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('NC', 'Nota di credito a cliente', 0);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('SMP', 'Scarico materie prime', 0);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('VEND', 'Vendita a cliente', 0);

INSERT INTO MAG_CausaliMagazzino (CodCausale, Descrizione, CodBollettario) VALUES ('NCR', 'Nota di credito da fornitore', 0);

-- Accounting reasons of manual journal entries. "INC" and "PAG" restrict the sides of the
-- customer, supplier and other lines in the journal grid.
INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('INC', 'Incasso da cliente');

INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('PAG', 'Pagamento a fornitore');

INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('GIR', 'Giroconto');

-- Countries.
INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('IT', 'Italia', 'IT');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('SM', 'San Marino', 'SM');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('VA', 'Città del Vaticano', 'VA');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('AT', 'Austria', 'AT');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('BE', 'Belgio', 'BE');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('CH', 'Svizzera', 'CH');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('DE', 'Germania', 'DE');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('ES', 'Spagna', 'ES');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('FR', 'Francia', 'FR');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('GB', 'Regno Unito', 'GB');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('GR', 'Grecia', 'GR');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('HR', 'Croazia', 'HR');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('NL', 'Paesi Bassi', 'NL');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('PL', 'Polonia', 'PL');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('PT', 'Portogallo', 'PT');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('RO', 'Romania', 'RO');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('SI', 'Slovenia', 'SI');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('US', 'Stati Uniti', 'US');

INSERT INTO TAB_Nazioni (CodNazione, Descrizione, CodISO) VALUES ('CN', 'Cina', 'CN');
