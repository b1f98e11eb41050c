// Native-to-page events. The shell evaluates
// `window.__CROPLINK_EVENTS__.dispatch([{event, payload}, ...])` in every web
// view, batching events that come together into one call.
import { invoke } from './invoke';

/** One event as a handler receives it; `id` is the listener's id. */
export interface BridgeEvent<T> {
	event: string;
	id: number;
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

const handlers = new Map<string, Map<number, EventHandler<unknown>>>();

function deliver({ event, payload }: Delivery): void {
	const listeners = handlers.get(event);
	if (!listeners) return;
	// A copy, so a handler that unlistens does not disturb this delivery.
	for (const [id, handler] of [...listeners]) {
		try {
			handler({ event, id, payload });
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
 * answers the listener's id; rejects when it refuses.
 */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
	const id = await invoke<number>('plugin:event|listen', { event });
	let listeners = handlers.get(event);
	if (!listeners) {
		listeners = new Map();
		handlers.set(event, listeners);
	}
	listeners.set(id, handler as EventHandler<unknown>);
	let active = true;
	return async () => {
		if (!active) return;
		active = false;
		listeners.delete(id);
		if (listeners.size === 0 && handlers.get(event) === listeners) handlers.delete(event);
		await invoke('plugin:event|unlisten', { event, eventId: id });
	};
}

/** Sends `event` with `payload` to every web view, this one included. */
export async function emit(event: string, payload?: unknown): Promise<void> {
	await invoke('plugin:event|emit', { event, payload: payload ?? null });
}
