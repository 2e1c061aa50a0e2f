-- The movement's date on its rows (MAG_Rows.DataMov, a copy of MAG_Head.DataDoc), kept by the
-- database whoever writes: a row stored without it takes its head's date, a head stored or given
-- a new date gives it to its rows. A company made before the column gets these with it
-- (CreazioneDatabase::aggiorna).
@SQLITE@ CREATE TRIGGER IF NOT EXISTS tr_MAG_Rows_DataMov AFTER INSERT ON MAG_Rows FOR EACH ROW WHEN NEW.DataMov IS NULL
BEGIN UPDATE MAG_Rows SET DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag) WHERE IDMovMag = NEW.IDMovMag AND IDRiga = NEW.IDRiga; END;

@SQLITE@ CREATE TRIGGER IF NOT EXISTS tr_MAG_Head_DataMov_Nuova AFTER INSERT ON MAG_Head FOR EACH ROW
BEGIN UPDATE MAG_Rows SET DataMov = NEW.DataDoc WHERE IDMovMag = NEW.IDMovMag AND DataMov IS NOT NEW.DataDoc; END;

@SQLITE@ CREATE TRIGGER IF NOT EXISTS tr_MAG_Head_DataMov AFTER UPDATE OF DataDoc ON MAG_Head FOR EACH ROW
BEGIN UPDATE MAG_Rows SET DataMov = NEW.DataDoc WHERE IDMovMag = NEW.IDMovMag AND DataMov IS NOT NEW.DataDoc; END;

@POSTGRESQL@ CREATE OR REPLACE FUNCTION mag_rows_datamov() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN NEW.DataMov = (SELECT h.DataDoc FROM MAG_Head h WHERE h.IDMovMag = NEW.IDMovMag); RETURN NEW; END $$;

@POSTGRESQL@ CREATE TRIGGER tr_MAG_Rows_DataMov BEFORE INSERT ON MAG_Rows FOR EACH ROW WHEN (NEW.DataMov IS NULL)
EXECUTE FUNCTION mag_rows_datamov();

@POSTGRESQL@ CREATE OR REPLACE FUNCTION mag_head_datamov() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN UPDATE MAG_Rows SET DataMov = NEW.DataDoc WHERE IDMovMag = NEW.IDMovMag AND DataMov IS DISTINCT FROM NEW.DataDoc; RETURN NULL; END $$;

@POSTGRESQL@ CREATE TRIGGER tr_MAG_Head_DataMov AFTER INSERT OR UPDATE OF DataDoc ON MAG_Head FOR EACH ROW
EXECUTE FUNCTION mag_head_datamov();
