-- PostgreSQL's own part of the sample database: the same table as in sqlite-only.sql, with a
-- serial key (its sequence is not a table).
CREATE TABLE batches (id SERIAL PRIMARY KEY, loaf TEXT);
INSERT INTO batches (loaf) VALUES ('morning sourdough'), ('evening rye');
