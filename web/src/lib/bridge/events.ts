// Native-to-page events. The shell evaluates
// `window.__CROPLINK_EVENTS__.dispatch([{event, payload}, ...])` in every web
// view, batching events that come together into one call.
import { invoke } from './invoke';

/** One event as a handler receives it. */
export interface BridgeEvent<T> {
	event: string;
	payload: T;
}

export type EventHandler<T> = (event: BridgeEvent<T>) => void;

/** Stops a listener; calling it again does nothing. */
export type UnlistenFn = () => Promise<void>;

interface Delivery {
	event: string;
	payload: unknown;
}

interface EventDispatcher {
	dispatch(batch: Delivery[]): void;
}

declare global {
	interface Window {
		__CROPLINK_EVENTS__: EventDispatcher;
	}
}

// Handlers by event name, then by a key of this page's own.
const handlers = new Map<string, Map<number, EventHandler<unknown>>>();
let nextKey = 1;

function drop(event: string, key: number): void {
	const listeners = handlers.get(event);
	if (!listeners) return;
	listeners.delete(key);
	if (listeners.size === 0) handlers.delete(event);
}

function deliver({ event, payload }: Delivery): void {
	const listeners = handlers.get(event);
	if (!listeners) return;
	// A copy, so a handler that unlistens does not disturb this delivery.
	for (const handler of [...listeners.values()]) {
		try {
			handler({ event, payload });
		} catch (error) {
			// One failing handler must not keep the event from the others.
			console.error(`Handler of event ${event} failed:`, error);
		}
	}
}

window.__CROPLINK_EVENTS__ = {
	dispatch(batch) {
		for (const delivery of batch) deliver(delivery);
	}
};

/**
 * Registers `handler` for `event`. The native side checks the permission and
 * answers the listener's id; rejects when it refuses. The handler is in place
 * before that answer arrives, so an event sent right after the native side
 * registered the listener is not lost.
 */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
	const key = nextKey++;
	let listeners = handlers.get(event);
	if (!listeners) {
		listeners = new Map();
		handlers.set(event, listeners);
	}
	listeners.set(key, handler as EventHandler<unknown>);
	let eventId: number;
	try {
		eventId = await invoke<number>('plugin:event|listen', { event });
	} catch (refusal) {
		drop(event, key);
		throw refusal;
	}
	let active = true;
	return async () => {
		if (!active) return;
		active = false;
		drop(event, key);
		await invoke('plugin:event|unlisten', { event, eventId });
	};
}

/** Sends `event` with `payload` to every web view, this one included. */
export async function emit(event: string, payload?: unknown): Promise<void> {
	await invoke('plugin:event|emit', { event, payload: payload ?? null });
}
