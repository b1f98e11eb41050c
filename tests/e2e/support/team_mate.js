// What a team mate's app sends to the sync server: the team, savegame and mod
// uploads, and the lists, straight through HTTP.

async function send(url, init) {
  const reply = await fetch(url, init);
  const body = await reply.json();
  if (body.status !== 'success') throw new Error(`${init.method} ${url}: ${reply.status} ${JSON.stringify(body)}`);
  return body;
}

/** Creates a team; answers the headers its requests carry. */
export async function createTeam(url, teamId) {
  const form = new FormData();
  form.append('teamId', teamId);
  form.append('inviteCode', '');
  form.append('isCreate', 'true');
  const { inviteCode } = await send(`${url}/`, { method: 'POST', body: form });
  return { teamId, inviteCode };
}

/** Uploads a savegame archive under `key` with its record; answers the key the server stored. */
export async function putSavegame(url, team, key, archive, savegameInfo) {
  const form = new FormData();
  form.append('file', new Blob([archive]), 'blob');
  form.append('savegameInfo', JSON.stringify(savegameInfo));
  const { path: stored } = await send(`${url}/${key}`, {
    method: 'PUT',
    headers: team,
    body: form,
  });
  return stored;
}

/** Uploads a mod archive with its record. */
export async function putMod(url, team, archive, modInfo) {
  const filename = `${modInfo.modName}.zip`;
  const form = new FormData();
  form.append('file', new Blob([archive]), filename);
  form.append('modInfo', JSON.stringify(modInfo));
  await send(`${url}/${filename}`, {
    method: 'PUT',
    headers: team,
    body: form,
  });
}

/** The server's lists as a team mate sees them. */
export async function listed(url, team, what) {
  const reply = await fetch(`${url}/${what === 'mods' ? '_mods' : ''}`, {
    headers: team,
  });
  return reply.json();
}
