/** A translate function: a key and its placeholder values to the text in the active language. */
export type Translate = (key: string, params?: Record<string, unknown>) => string;
