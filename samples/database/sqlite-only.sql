-- SQLite's own part of the sample database: an AUTOINCREMENT key, for which SQLite keeps the
-- system table sqlite_sequence.
CREATE TABLE batches (id INTEGER PRIMARY KEY AUTOINCREMENT, loaf TEXT);
INSERT INTO batches (loaf) VALUES ('morning sourdough'), ('evening rye');
